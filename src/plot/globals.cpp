// The program's single plot context.
#include "plot/plot_context.h"

namespace mv {

PlotContext gPlot;

}  // namespace mv

// The picture of an injection check: recall against amplitude above, relative amplitude bias
// (with its SD as bars) against amplitude below, one point per amplitude bin at the bin's geometric
// centre (bias only for bins with at least 5 found events). Drawn through the plot context, so any
// canvas (the raster canvas for a PNG) can take it.
#pragma once

#include <string>

#include "plot/plot_context.h"
#include "quality/validation_report.h"

namespace mv {

// Clears the client area and draws both panels; `title` goes above them.
void drawValidationPicture(PlotContext& plot, const ValidationResult& result,
                           const std::string& title);

}  // namespace mv

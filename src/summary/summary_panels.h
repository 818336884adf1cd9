// The panels of the summary sheet, each drawn through the plot context into its own box of the
// picture: axes with the program's 1-2-5 ticks above and left of the box (as every plot of the
// program), a title line above, and a note inside the box where there is nothing or only one
// value to show.
#pragma once

#include <string>
#include <vector>

#include "plot/plot_context.h"
#include "summary/average_summary.h"
#include "summary/distributions.h"

namespace mv {

// A panel's plot area in device pixels, and the room above it for the axis and the title.
struct PanelBox {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// The text size of the panels (em height fontSize * kTextPixelsPerSize).
inline constexpr float kPanelFontSize = 15.0f;

void drawPanelTitle(PlotContext& plot, const PanelBox& box, const std::string& title);
void drawPanelNote(PlotContext& plot, const PanelBox& box, const std::string& note);

// Bars of `h` (counts of `what`, values in `axisTitle`'s unit).
void drawHistogramPanel(PlotContext& plot, const PanelBox& box, const Histogram& h,
                        const std::string& axisTitle, const std::string& what);
void drawCumulativePanel(PlotContext& plot, const PanelBox& box, const Cumulative& c,
                         const std::string& axisTitle, const std::string& what);
void drawScatterPanel(PlotContext& plot, const PanelBox& box, const std::vector<double>& xs,
                      const std::vector<float>& ys);
void drawFrequencyPanel(PlotContext& plot, const PanelBox& box, const FrequencyOverTime& f,
                        double durationS);
void drawAveragePanel(PlotContext& plot, const PanelBox& box, const AverageSummary& a);

}  // namespace mv

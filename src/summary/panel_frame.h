// What the panels of the summary sheet share: placing the plot area on a panel's box, its axes,
// and the value at the right edge of the plot area after the axis widened the range.
#pragma once

#include <string>

#include "summary/summary_panels.h"

namespace mv {

// Palette colours of the sheet.
inline constexpr int kBarColour = 1;      // blue
inline constexpr int kBarFillColour = 9;  // light blue
inline constexpr int kFitColour = 4;      // red
inline constexpr int kBandColour = 7;     // light grey
inline constexpr int kNoteColour = 5;     // magenta
inline constexpr int kMeanColour = 6;     // brown

void placePanel(PlotContext& plot, const PanelBox& box);
// Places the panel and draws both axes (widened to whole ticks) with the panels' text size.
void panelAxes(PlotContext& plot, const PanelBox& box, float xMin, float xMax,
               const std::string& xTitle, float yMin, float yMax, const std::string& yTitle);
float plotRightValue(const PlotContext& plot);

}  // namespace mv

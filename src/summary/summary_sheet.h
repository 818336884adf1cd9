// The summary sheet of one recording: a title naming the recording and its events, and the
// panels (amplitude histogram and cumulative distribution, rise against amplitude, interval
// histogram and cumulative distribution, frequency over time, the average event) in a 3 x 3
// grid, the average event two cells wide. Drawn through the plot context, so any canvas (the
// raster canvas for a PNG, the desktop program's view) takes it; meant for 1200 x 900 pixels.
#pragma once

#include "plot/plot_context.h"
#include "summary/summary_data.h"

namespace mv {

inline constexpr int kSheetWidth = 1200;
inline constexpr int kSheetHeight = 900;

// Clears the client area and draws the sheet at the client size.
void drawSummarySheet(PlotContext& plot, const SummaryData& data);

}  // namespace mv

// The summary sheet of one recording: a title naming the recording and its events, and the
// panels (amplitude histogram and cumulative distribution, rise against amplitude, interval
// histogram and cumulative distribution, frequency over time, the average event) in a 3 x 3
// grid, the average event two cells wide. Drawn through the plot context, so any canvas (the
// raster canvas for a PNG, the desktop program's view) takes it; meant for 1200 x 900 pixels.
#pragma once

#include "plot/plot_context.h"
#include "summary/summary_data.h"
#include "summary/summary_panels.h"

namespace mv {

inline constexpr int kSheetWidth = 1200;
inline constexpr int kSheetHeight = 900;

// Where the rise-against-amplitude scatter was drawn: its plot area and the mapping of
// (|amplitude| pA, rise ms) to device pixels, so that a click can find the dot under it.
struct ScatterPlace {
    PanelBox area;
    float scaleX = 0.0f, offsetX = 0.0f, scaleY = 0.0f, offsetY = 0.0f;
    float x(double amplitudePa) const { return static_cast<float>(amplitudePa) * scaleX + offsetX; }
    float y(float riseMs) const { return riseMs * scaleY + offsetY; }
};

// Clears the client area and draws the sheet at the client size.
ScatterPlace drawSummarySheet(PlotContext& plot, const SummaryData& data);

// The sheet drawn at width x height on `canvas` through a plot context of its own.
ScatterPlace drawSummarySheetOn(Canvas& canvas, const SummaryData& data, int width, int height);

// The dot of the scatter nearest to device point (x, y), if it lies within `radius` pixels: its
// position in data.scatterEvent; -1 when none.
int scatterDotAt(const ScatterPlace& place, const SummaryData& data, float x, float y,
                 float radius);

}  // namespace mv

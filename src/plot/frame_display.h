// One frame of the recording drawn in stacked panels, the current on top and its derivative
// below: per panel its vertical axis, the dashed zero line, the trace and the calibration bars,
// and the time axis over the lowest panel.
#pragma once

#include <span>
#include <string>

#include "params/detect_params.h"
#include "plot/plot_context.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "recording/unit_labels.h"

namespace mv {

// Vertical extent of panel s (0 = top) of n, as fractions from the bottom, when the plot area
// spans B..T: each panel has a slot of (T - B) / n and leaves a gap of 0.13 (0.015 beyond 7
// panels) shared out over the slots above it. Two panels in 0..0.96: 0.48..0.895 and 0..0.415.
struct PanelArea {
    float bottom = 0.0f, top = 0.0f;
};
PanelArea panelArea(float B, float T, int n, int s);

// The title of a panel whose unit text is `unit`: CURRENT (pA) for a unit ending in 'A',
// POTENTIAL (mV) for one ending in 'V', else the unit itself (pA / ms).
std::string panelTitle(std::string_view unit);

// Draws frame `traces` (panel 0 the current, panel 1 the derivative) against `timeAxis` (the
// time in ms of each of the geometry's frameSamples samples; shorter spans shorten the trace),
// after clearing the surface when `clear` is 1, and presents it. The context keeps the frame's
// sample interval. With sweepDisplay not 'Y' nothing is drawn: the surface is neither cleared nor
// presented. With sweepDisplay 'Y' each panel's vertical mapping is stored in plot.panelScale /
// plot.panelOffset, and the context is left with the time mapping, the top panel's vertical
// mapping, the plot area of the whole window, viewLeft 0.13, black axes and text on white,
// horizontal text aligned (0, 0). With showAxes not 'Y' the axes set their mappings but are not
// drawn. Worker thread; no allocation once the context's scratch has grown to the frame length.
void drawFrame(PlotContext& plot, const DetectParams& params, const FrameGeometry& geometry,
               const FrameTraces& traces, std::span<const double> timeAxis,
               const UnitLabels& unitLabels, int clear);

}  // namespace mv

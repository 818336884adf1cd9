/*
 * Draws one frame as two stacked panels and leaves the context ready for marks on top of it.
 * drawFrame narrows the plot area to a panel, has drawAxis set the mapping, and then draws zero
 * lines, trace and calibration bars through it. The vertical mapping of each panel is kept by
 * index, as the context itself holds one at a time. The plot area of the whole window is put back
 * before the picture is presented, once per frame.
 */
#include "plot/frame_display.h"

#include <algorithm>
#include <string>

#include "plot/axis.h"
#include "plot/unit_format.h"

namespace mv {

namespace {

constexpr int kDrawnPanels = 2;  // current and derivative

// The unit inside the parentheses of a unit text, or the whole text.
std::string bareUnit(const std::string& unit) {
    // "(pA)" gives "pA"; when the closing parenthesis is absent, everything after the opening one
    // is taken.
    const auto open = unit.find('(');
    if (open == std::string::npos) return unit;
    const auto close = unit.find(')', open + 1);
    return unit.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// L-shaped bars in cell c (1..25) of a 4-column grid over the panel: time bar along the bottom,
// amplitude bar up its right end, each with its length written beside it.
void drawCalibrationBars(PlotContext& plot, int c, float t0, float tN, float lo, float hi,
                         const std::string& unit) {
    // Both bars aim at a fifth of the span. The rounded value sets the length drawn, so bar and
    // text agree.
    const ValueWithUnit time = formatWithUnit("ms", (tN - t0) / 5.0f, 1);
    const ValueWithUnit amp = formatWithUnit(bareUnit(unit), (hi - lo) / 5.0f, 1);
    const float Lt = time.rounded, La = amp.rounded;
    // Cells count from 1 along the rows: c = 6 is column 1, row 1, so with times 0..100 the bar
    // starts at 25.
    const int column = (c - 1) % 4, row = (c - 1) / 4;
    const float x0 = t0 + (tN - t0) / 4.0f * static_cast<float>(column);
    const float x1 = x0 + Lt;
    const float H = plot.deviceHeight;
    // Inverts the vertical mapping to get the values at the panel's edges. lo and hi would not do,
    // as the axis has widened them to whole ticks.
    const float yTop = ((1.0f - plot.viewTop) * H - plot.offsetY) / plot.scaleY;
    const float yBottom = ((1.0f - plot.viewBottom) * H - plot.offsetY) / plot.scaleY;
    const float rowStep = (yTop - yBottom) * 0.95f / 5.0f;
    // La is taken off so that the amplitude bar's upper end, not the time bar, lies on the row's
    // top.
    const float y0 = yTop - static_cast<float>(row) * rowStep - La;

    const double xs[3] = {x0, x1, x1};
    const float ys[3] = {y0, y0, y0 + La};
    polylineData(plot, xs, ys, 3);
    setTextAlign(plot, 1, 2);
    // Horizontal text in the window's text size: without axes the size would otherwise be
    // whatever the last text left (the event labels' smaller one).
    setTextStyle(plot, 0);
    textAtData(plot, x0 + Lt / 2.0f, y0 - La / 5.0f, time.text);
    setTextStyle(plot, 1);
    textAtData(plot, x1 + Lt / 20.0f, y0 + La / 2.0f, amp.text);
    setTextStyle(plot, 0);
}

}  // namespace

PanelArea panelArea(float B, float T, int n, int s) {
    const float gap = n > 7 ? 0.015f : 0.13f;
    // A slot is a panel plus its share of the gaps. Three panels in 0..0.96 have slots of 0.32 and
    // heights of (0.96 - 0.26) / 3 = 0.233, so the top one spans 0.64..0.873 and ends short of T.
    const float slot = (T - B) / static_cast<float>(n);
    const float h = ((T - B) - static_cast<float>(n - 1) * gap) / static_cast<float>(n);
    PanelArea a;
    a.bottom = static_cast<float>(n - s - 1) * slot + B;
    a.top = a.bottom + h;
    return a;
}

// The parentheses matter to axisTitle, which rewrites the unit inside them. A unit such as pA / ms
// passes unchanged and gets a power of ten appended instead.
std::string panelTitle(std::string_view unit) {
    if (unit.ends_with('A')) return "CURRENT (" + std::string(unit) + ")";
    if (unit.ends_with('V')) return "POTENTIAL (" + std::string(unit) + ")";
    return std::string(unit);
}

void drawFrame(PlotContext& plot, const DetectParams& params, const FrameGeometry& geometry,
               const FrameTraces& traces, std::span<const double> timeAxis,
               const UnitLabels& unitLabels, int clear) {
    plot.sampleIntervalMs = geometry.sampleIntervalMs;
    plot.viewLeft = 0.13f;
    plot.axisColour = 0;
    plot.textColour = 0;
    plot.backgroundColour = 15;
    // The loop overwrites both limits for every panel, so they are kept here for the restore at
    // the end.
    const float B = plot.viewBottom, T = plot.viewTop;
    // With the sweep display off nothing is drawn, so the surface is neither cleared nor shown
    // again: a batch without display costs no image fills, copies or repaints.
    const bool shown = isYes(params.sweepDisplay);
    if (clear == 1 && shown) clearPlot(plot);

    // Bounded by the time axis as well, so timeAxis is not read past its end.
    const int samples = std::min<int>(geometry.frameSamples, static_cast<int>(timeAxis.size()));
    const int n = kDrawnPanels;
    if (samples >= 1 && n >= 1) {
        const float t0 = static_cast<float>(timeAxis[0]);
        const float tN = static_cast<float>(timeAxis[static_cast<size_t>(samples - 1)]);
        const float* panelSamples[kDrawnPanels] = {traces.currentAt, traces.derivativeAt};
        // From the bottom up, so that the top panel is drawn last and its vertical mapping is the
        // one left in the context.
        for (int s = n - 1; s >= 0; --s) {
            const PanelArea area = panelArea(B, T, n, s);
            plot.viewBottom = area.bottom;
            plot.viewTop = area.top;
            const uint8_t axesWere = plot.axesOn;
            // Switches off the drawing of the axes but not their mappings; the caller's setting
            // returns at the end of the pass.
            if (!isYes(params.showAxes)) plot.axesOn = 0;
            if (isYes(params.sweepDisplay)) {
                // Drawn while the plot area is the lowest panel's, which puts the time axis into
                // the gap above it. The panel above reuses its horizontal mapping.
                if (s == n - 1) drawAxis(plot, t0, tN, 'X', "TIME (ms)");
                const std::string unit = unitLabels.text[s];
                const float lo = params.traceMin[s], hi = params.traceMax[s];
                drawAxis(plot, lo, hi, 'Y', panelTitle(unit));
                if (isYes(params.zeroLines)) {
                    const float W = plot.deviceWidth, H = plot.deviceHeight;
                    setColour(plot, plot.axisColour);
                    setLineStyle(plot, 1, 1);
                    // The comparisons are strict: a frame that starts at time 0 gets no line on
                    // its own edge.
                    if (t0 < 0.0f && 0.0f < tN) {
                        const float x = deviceX(plot, 0.0f);
                        lineDevice(plot, x, (1.0f - plot.viewTop) * H, x,
                                   (1.0f - plot.viewBottom) * H);
                    }
                    if (lo < 0.0f && 0.0f < hi) {
                        const float y = deviceY(plot, 0.0f);
                        lineDevice(plot, plot.viewLeft * W, y, plot.viewRight * W, y);
                    }
                    // Back to solid before the trace is drawn.
                    setLineStyle(plot, 0, 1);
                }
                plot.panelScale[s] = plot.scaleY;
                plot.panelOffset[s] = plot.offsetY;
                // A null trace leaves its panel with axes and zero lines.
                if (panelSamples[s]) polylineData(plot, timeAxis.data(), panelSamples[s], samples);
                if (params.calPosition > 0 && plot.canvas) {
                    drawCalibrationBars(plot, params.calPosition, t0, tN, lo, hi, unit);
                }
            }
            plot.axesOn = axesWere;
        }
    }
    setTextStyle(plot, 0);
    setTextAlign(plot, 0, 0);
    plot.viewBottom = B;
    plot.viewTop = T;
    if (plot.canvas && shown) plot.canvas->present();
}

}  // namespace mv

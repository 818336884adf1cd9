/*
 * Turns the bins of a validation result into two stacked panels on a shared amplitude range.
 * drawValidationPicture first collects the points to plot, then for each panel sets the view,
 * draws the axes, a grey reference line and the series. The order matters, because the axes set
 * the scale that the later data calls and rightEdge work with.
 */
#include "quality/validation_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/axis.h"

namespace mv {

namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kRed = 4;
constexpr int kGrey = 7;
constexpr int kWhite = 15;
constexpr int kMinFoundForBias = 5;

double centreOf(const BinStats& b) {
    // The geometric mean: a bin from 5 to 20 pA is drawn at 10.
    return std::sqrt(static_cast<double>(b.lowPa) * b.highPa);
}

void drawSeries(PlotContext& plot, const std::vector<double>& xs, const std::vector<float>& ys,
                int colour) {
    // `ys` must hold at least as many values as `xs`, whose size sets the count.
    setColour(plot, colour);
    setLineStyle(plot, 0, 2);
    polylineData(plot, xs.data(), ys.data(), static_cast<int>(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i) {
        circleAtData(plot, static_cast<float>(xs[i]), ys[i], 4);
    }
}

// The amplitude at the right edge of the plot area, after drawAxis has widened the range.
float rightEdge(const PlotContext& plot) {
    // Inverts the mapping device = offsetX + scaleX * x, so it holds only for the panel whose axes
    // were drawn last. With a width of 1000, viewRight 0.96, offsetX 120 and scaleX 8.4, the edge
    // is at (960 - 120) / 8.4 = 100.
    return (plot.viewRight * plot.deviceWidth - plot.offsetX) / plot.scaleX;
}

}  // namespace

void drawValidationPicture(PlotContext& plot, const ValidationResult& r, const std::string& title) {
    plot.backgroundColour = kWhite;
    plot.axisColour = kBlack;
    plot.textColour = kBlack;
    plot.axesOn = 1;
    clearPlot(plot);
    plot.viewLeft = 0.12f;
    plot.viewRight = 0.96f;

    std::vector<double> xs, biasXs;
    std::vector<float> recall, bias, low, high;
    for (const BinStats& b : r.bins) {
        // The recall of an empty bin is 0 by convention and would look like a total miss.
        if (b.injected == 0) continue;
        xs.push_back(centreOf(b));
        recall.push_back(static_cast<float>(b.recall));
        // A bias of a handful of found events says more about which ones the noise lifted.
        if (b.found < kMinFoundForBias) continue;
        biasXs.push_back(centreOf(b));
        bias.push_back(static_cast<float>(b.biasPct));
        low.push_back(static_cast<float>(b.biasPct - b.spreadPct));
        high.push_back(static_cast<float>(b.biasPct + b.spreadPct));
    }
    // The upper edge of the last bin rather than its centre, so the range does not depend on which
    // bins have points.
    const float xMax = r.bins.empty() ? 1.0f : r.bins.back().highPa;

    setTextStyle(plot, 0);
    setTextAlign(plot, 1, 2);
    setColour(plot, kBlack);
    textAtDevice(plot, static_cast<float>(plot.clientWidth.load()) / 2.0f, 6.0f, title);

    // Recall against amplitude.
    plot.viewTop = 0.86f;
    // View fractions grow upwards, so this panel lies above the one from 0.40 down to 0.06.
    plot.viewBottom = 0.55f;
    drawAxis(plot, 0.0f, xMax, 'X', "INJECTED AMPLITUDE (pA)");
    drawAxis(plot, 0.0f, 1.0f, 'Y', "RECALL");
    setColour(plot, kGrey);
    setLineStyle(plot, 1, 0);
    lineData(plot, 0.0f, 1.0f, rightEdge(plot), 1.0f);
    drawSeries(plot, xs, recall, kBlue);

    // Relative amplitude bias against amplitude, with its SD as bars.
    plot.viewTop = 0.40f;
    plot.viewBottom = 0.06f;
    // Starting both at 0 keeps the zero line inside the range even when every bar lies on one side
    // of it.
    float lo = 0.0f, hi = 0.0f;
    for (size_t i = 0; i < biasXs.size(); ++i) {
        lo = std::min(lo, low[i]);
        hi = std::max(hi, high[i]);
    }
    // With no bias points, or only zeros, the axis still needs some height.
    if (hi - lo <= 0.0f) hi = lo + 1.0f;
    drawAxis(plot, 0.0f, xMax, 'X', "INJECTED AMPLITUDE (pA)");
    drawAxis(plot, lo, hi, 'Y', "AMPLITUDE BIAS (%)");
    setColour(plot, kGrey);
    setLineStyle(plot, 1, 0);
    lineData(plot, 0.0f, 0.0f, rightEdge(plot), 0.0f);
    setColour(plot, kRed);
    setLineStyle(plot, 0, 1);
    // Bars go first so that the curve and its circles lie on top.
    for (size_t i = 0; i < biasXs.size(); ++i) {
        const auto x = static_cast<float>(biasXs[i]);
        lineData(plot, x, low[i], x, high[i]);
    }
    drawSeries(plot, biasXs, bias, kRed);
    // Presented once, after both panels are complete; a context may have no canvas.
    if (plot.canvas) plot.canvas->present();
}

}  // namespace mv

// The distribution panels: histograms, cumulative distributions, the rise-amplitude scatter and
// the frequency over time.
#include "summary/summary_panels.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"
#include "summary/panel_frame.h"

namespace mv {

namespace {

// Bars from 0 to `heights` over [x0 + k w, x0 + (k + 1) w): a light fill of vertical lines
// every other pixel, outlined.
// Wider than any canvas the sheet is drawn on.
constexpr int kMaxFillWidth = 1 << 16;

// Fills in device pixels and outlines in data units. The callers run panelAxes first, because
// deviceX and deviceY convert through the mapping that plot holds at that moment.
void drawBars(PlotContext& plot, double x0, double w, const std::vector<float>& heights) {
    for (size_t k = 0; k < heights.size(); ++k) {
        // Written as a negated test so that a NaN height is skipped along with zero and negative
        // ones.
        if (!(heights[k] > 0.0f)) continue;
        const auto a = static_cast<float>(x0 + static_cast<double>(k) * w);
        const auto b = static_cast<float>(x0 + static_cast<double>(k + 1) * w);
        const float left = deviceX(plot, a), right = deviceX(plot, b);
        const float top = deviceY(plot, heights[k]), base = deviceY(plot, 0.0f);
        setColour(plot, kBarFillColour);
        setLineStyle(plot, 0, 0);
        // Counted in whole steps over the visible part: at huge device positions a float step
        // of 2 no longer moves x.
        const float from = std::max(left + 1.0f, -1.0f);
        // Both ends are clamped, so the loop below draws at most 32769 lines however wide the bar
        // is in device pixels.
        const float to = std::min(right - 0.5f, static_cast<float>(kMaxFillWidth));
        // A bar from pixel 100 to 110 has from = 101 and to = 109.5, and ceil(8.5 / 2) = 5 lines
        // fall at 101, 103, 105, 107 and 109. A bar 1.5 pixels wide or less gets no fill, only its
        // outline.
        const int steps = to > from ? static_cast<int>(std::ceil((to - from) / 2.0f)) : 0;
        for (int i = 0; i < steps; ++i) {
            const float x = from + 2.0f * static_cast<float>(i);
            lineDevice(plot, x, top, x, base);
        }
        setColour(plot, kBarColour);
        lineData(plot, a, 0.0f, a, heights[k]);
        lineData(plot, a, heights[k], b, heights[k]);
        lineData(plot, b, heights[k], b, 0.0f);
    }
}

std::string valueText(double v) {
    return formatSignificant(static_cast<float>(v), 3);
}

}  // namespace

// An empty histogram still gets axes, from 0 to 1 both ways, so its place on the sheet is not
// blank. The early return also keeps max_element below from being dereferenced on an empty list.
void drawHistogramPanel(PlotContext& plot, const PanelBox& box, const Histogram& h,
                        const std::string& axisTitle, const std::string& what) {
    if (h.counts.empty()) {
        panelAxes(plot, box, 0.0f, 1.0f, axisTitle, 0.0f, 1.0f, "COUNT");
        drawPanelNote(plot, box, "no " + what);
        return;
    }
    const int top = *std::max_element(h.counts.begin(), h.counts.end());
    // Right edge of the last bin: from 10, width 5 and 4 bins end at 30.
    const double end = h.from + h.width * static_cast<double>(h.counts.size());
    panelAxes(plot, box, static_cast<float>(h.from), static_cast<float>(end), axisTitle, 0.0f,
              static_cast<float>(top), "COUNT");
    std::vector<float> heights(h.counts.begin(), h.counts.end());
    drawBars(plot, h.from, h.width, heights);
    if (h.equalValues) {
        drawPanelNote(plot, box,
                      "one bin: all " + std::to_string(h.total()) + " " + what + " equal");
    }
}

// Needs c.values in ascending order, with a fraction for each value: the first and last values
// serve as the axis limits and as the test for all values being equal.
void drawCumulativePanel(PlotContext& plot, const PanelBox& box, const Cumulative& c,
                         const std::string& axisTitle, const std::string& what) {
    if (c.values.empty()) {
        panelAxes(plot, box, 0.0f, 1.0f, axisTitle, 0.0f, 1.0f, "FRACTION");
        drawPanelNote(plot, box, "no " + what);
        return;
    }
    panelAxes(plot, box, static_cast<float>(c.values.front()), static_cast<float>(c.values.back()),
              axisTitle, 0.0f, 1.0f, "FRACTION");
    // A step at each value: from the fraction below it up to its own.
    std::vector<double> xs;
    std::vector<float> ys;
    xs.reserve(2 * c.values.size());
    ys.reserve(2 * c.values.size());
    float below = 0.0f;
    // Values 2 and 5 with fractions 0.5 and 1 give the points (2, 0), (2, 0.5), (5, 0.5), (5, 1):
    // upright at a value, level between values.
    for (size_t i = 0; i < c.values.size(); ++i) {
        xs.push_back(c.values[i]);
        ys.push_back(below);
        xs.push_back(c.values[i]);
        ys.push_back(c.fractions[i]);
        below = c.fractions[i];
    }
    setColour(plot, kBarColour);
    setLineStyle(plot, 0, 2);
    polylineData(plot, xs.data(), ys.data(), static_cast<int>(xs.size()));
    // The line style stays in plot after the call, so it is put back for whatever is drawn next.
    setLineStyle(plot, 0, 0);
    if (c.values.front() == c.values.back()) {
        drawPanelNote(plot, box,
                      "all " + std::to_string(c.values.size()) + " " + what + " " +
                          valueText(c.values.front()));
    }
}

// xs and ys are parallel, one dot per index, so ys must be at least as long as xs.
void drawScatterPanel(PlotContext& plot, const PanelBox& box, const std::vector<double>& xs,
                      const std::vector<float>& ys) {
    const std::string xTitle = "|AMPLITUDE| (pA)", yTitle = "10-90 RISE (ms)";
    if (xs.empty()) {
        panelAxes(plot, box, 0.0f, 1.0f, xTitle, 0.0f, 1.0f, yTitle);
        drawPanelNote(plot, box, "no event with a measured rise");
        return;
    }
    const auto [xLo, xHi] = std::minmax_element(xs.begin(), xs.end());
    const auto [yLo, yHi] = std::minmax_element(ys.begin(), ys.end());
    // The low ends are pulled down to 0 so that distances from the origin can be read; a negative
    // minimum would still extend the axis. The high ends are the largest values themselves,
    // without a margin.
    panelAxes(plot, box, std::min(0.0f, static_cast<float>(*xLo)), static_cast<float>(*xHi), xTitle,
              std::min(0.0f, *yLo), *yHi, yTitle);
    setColour(plot, kBarColour);
    setLineStyle(plot, 0, 0);
    for (size_t i = 0; i < xs.size(); ++i) {
        circleAtData(plot, static_cast<float>(xs[i]), ys[i], 2);
    }
    if (xs.size() == 1) drawPanelNote(plot, box, "one event");
}

void drawFrequencyPanel(PlotContext& plot, const PanelBox& box, const FrequencyOverTime& f,
                        double durationS) {
    const std::string xTitle = "TIME (s)", yTitle = "RATE (Hz)";
    if (f.rateHz.empty()) {
        panelAxes(plot, box, 0.0f, 1.0f, xTitle, 0.0f, 1.0f, yTitle);
        drawPanelNote(plot, box, "nothing analysed");
        return;
    }
    // The axis has to reach the mean line as well as the tallest bar.
    const float top =
        std::max(*std::max_element(f.rateHz.begin(), f.rateHz.end()), static_cast<float>(f.meanHz));
    // Without events top is 0, and an axis from 0 to 0 would have no extent to scale by, so 1
    // stands in.
    panelAxes(plot, box, 0.0f, static_cast<float>(durationS), xTitle, 0.0f, top > 0.0f ? top : 1.0f,
              yTitle);
    // The last bin may be shorter: its bar ends with the recording.
    std::vector<float> full(f.rateHz.begin(), f.rateHz.end());
    // The last rate is taken out and its place set to 0, which drawBars skips. For 25 s in 10 s
    // bins the first call draws 0 to 10 and 10 to 20, and the second draws a single bar from 20 to
    // 25.
    const float last = full.back();
    full.back() = 0.0f;
    drawBars(plot, 0.0, f.binS, full);
    const double lastStart = f.startS.back();
    if (last > 0.0f) {
        std::vector<float> one{last};
        drawBars(plot, lastStart, durationS - lastStart, one);
    }
    setColour(plot, kMeanColour);
    setLineStyle(plot, 1, 2);
    // Drawn after the bars so that the line lies on top of them.
    const auto mean = static_cast<float>(f.meanHz);
    lineData(plot, 0.0f, mean, static_cast<float>(durationS), mean);
    setLineStyle(plot, 0, 0);
    // Here bins exist but hold no events, unlike the empty rateHz above, where there was nothing
    // to count in.
    if (f.meanHz == 0.0) drawPanelNote(plot, box, "no events");
}

}  // namespace mv

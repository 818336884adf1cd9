/*
 * Lays out the whole sheet on one plot context. The general settings and the title come first;
 * then each cell of the grid gets its panel and, after it, the panel's title. The context carries
 * the axis mapping from call to call, and each panel sets its own. The scatter's mapping is
 * returned to the caller, who can hand it to scatterDotAt to turn a device point back into a dot.
 */
#include "summary/summary_sheet.h"

#include "base/number_format.h"
#include "summary/panel_frame.h"
#include "summary/summary_panels.h"

namespace mv {

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;
constexpr float kTitleFontSize = 20.0f;

std::string sig(double v, int digits) {
    return formatSignificant(static_cast<float>(v), digits);
}

// Only exactly 1 takes the singular, so none reads "0 events".
std::string count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ScatterPlace drawSummarySheet(PlotContext& plot, const SummaryData& d) {
    // These settings go in ahead of clearPlot, so the clearing already runs with them.
    plot.backgroundColour = kWhite;
    plot.axisColour = kBlack;
    plot.textColour = kBlack;
    plot.axesOn = 1;
    plot.textScaling = 0;
    clearPlot(plot);
    const auto W = static_cast<float>(plot.clientWidth.load());
    const auto H = static_cast<float>(plot.clientHeight.load());

    setFontSize(plot, kTitleFontSize);
    setTextStyle(plot, 0);
    setColour(plot, kBlack);
    setTextAlign(plot, 1, 2);
    // A duration of 0 gives a rate of 0 instead of a division by zero; 90 events in 30 s give 3
    // Hz.
    const double rate = d.durationS > 0.0 ? d.events / d.durationS : 0.0;
    textAtDevice(plot, W / 2.0f, 6.0f,
                 d.name + ": " + count(d.events, "event", "events") + " in " + sig(d.durationS, 4) +
                     " s analysed (" + sig(rate, 3) + " Hz)");

    // Grid of 3 x 3 cells below the title; each cell keeps room for its title and axes above
    // and left of the plot area.
    const float titleRoom = 0.04f * H;
    const float cellW = W / 3.0f, cellH = (H - titleRoom) / 3.0f;
    // At 1200 x 900 titleRoom is 36, cellW 400 and cellH 288, so box(1, 0, 1) runs from 490 to 776
    // across and from 112.5 to 306 down. A larger span moves only the right edge: box(0, 2, 3)
    // runs from 90 to 1176.
    auto box = [&](int col, int row, int span) {
        PanelBox b;
        b.left = static_cast<float>(col) * cellW + 0.075f * W;
        b.right = static_cast<float>(col + span) * cellW - 0.02f * W;
        b.top = titleRoom + static_cast<float>(row) * cellH + 0.085f * H;
        b.bottom = titleRoom + static_cast<float>(row + 1) * cellH - 0.02f * H;
        return b;
    };

    PanelBox b = box(0, 0, 1);
    drawHistogramPanel(plot, b, d.amplitudeHistogram, "|AMPLITUDE| (pA)", "amplitudes");
    drawPanelTitle(plot, b, "Amplitudes, " + count(d.events, "event", "events"));
    b = box(1, 0, 1);
    drawCumulativePanel(plot, b, d.amplitudeCumulative, "|AMPLITUDE| (pA)", "amplitudes");
    drawPanelTitle(plot, b, "Cumulative amplitudes, " + count(d.events, "event", "events"));
    b = box(2, 0, 1);
    drawScatterPanel(plot, b, d.scatterAmplitude, d.scatterRise);
    // Copied at this point because the next panel's axes replace the mapping in plot.
    const ScatterPlace scatter{b, plot.scaleX, plot.offsetX, plot.scaleY, plot.offsetY};
    // Counts the dots, which can be fewer than d.events because events without a measured rise are
    // left out.
    drawPanelTitle(plot, b,
                   "Rise against amplitude, " +
                       count(static_cast<int>(d.scatterRise.size()), "event", "events"));
    b = box(0, 1, 1);
    drawHistogramPanel(plot, b, d.intervalHistogram, "INTERVAL (s)", "intervals");
    drawPanelTitle(
        plot, b,
        "Intervals, " + count(static_cast<int>(d.intervals.size()), "interval", "intervals"));
    b = box(1, 1, 1);
    drawCumulativePanel(plot, b, d.intervalCumulative, "INTERVAL (s)", "intervals");
    drawPanelTitle(plot, b,
                   "Cumulative intervals, " +
                       count(static_cast<int>(d.intervals.size()), "interval", "intervals"));
    b = box(2, 1, 1);
    drawFrequencyPanel(plot, b, d.frequency, d.durationS);
    drawPanelTitle(plot, b,
                   "Frequency, " + sig(d.frequency.binS, 3) + " s bins, mean " +
                       sig(d.frequency.meanHz, 3) + " Hz (dashed)");
    b = box(0, 2, 3);
    drawAveragePanel(plot, b, d.average);
    drawPanelTitle(
        plot, b,
        "Average of " +
            count(d.average.averaged, "isolated Type I event", "isolated Type I events") +
            ": mean, SD (grey), fit (red), residual (brown)");
    if (plot.canvas) plot.canvas->present();
    return scatter;
}

ScatterPlace drawSummarySheetOn(Canvas& canvas, const SummaryData& data, int width, int height) {
    PlotContext plot;
    // The size must be set before drawing, since the layout is computed from clientWidth and
    // clientHeight.
    setClientSize(plot, width, height);
    attachCanvas(plot, &canvas);
    const ScatterPlace place = drawSummarySheet(plot, data);
    // The canvas belongs to the caller, so it is detached before the local context goes away.
    attachCanvas(plot, nullptr);
    return place;
}

int scatterDotAt(const ScatterPlace& place, const SummaryData& data, float x, float y,
                 float radius) {
    int best = -1;
    // Squared distances are compared, which needs no root. With radius 5 the limit starts at 25,
    // so a dot 3 and 4 pixels away just counts. The limit shrinks with each hit, and on a tie the
    // later dot wins, which is also the one drawn on top.
    float bestSquare = radius * radius;
    for (size_t i = 0; i < data.scatterAmplitude.size(); ++i) {
        const float dx = place.x(data.scatterAmplitude[i]) - x;
        const float dy = place.y(data.scatterRise[i]) - y;
        if (dx * dx + dy * dy <= bestSquare) {
            bestSquare = dx * dx + dy * dy;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace mv

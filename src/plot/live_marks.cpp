/*
 * Draws the marks of event detection over a frame that drawFrame has already put on the canvas.
 * Sample positions become times through the context's sample interval, and times become pixels
 * through its time mapping. Heights come from the panel mappings stored by drawFrame, or from the
 * context's own, which belongs to the current panel unless a DerivativeMapping is in scope. Within
 * this class, label and reviewStep present the picture; the other marks show up with the next
 * present.
 */
#include "plot/live_marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/c_number.h"
#include "platform/host.h"

namespace mv {

namespace {

constexpr int kBlankingColour = 1;    // blue: blanking and inverted-event marks
constexpr int kMustInvertColour = 6;  // brown: the derivative never inverted
constexpr int kLabelFontSize = 15;
constexpr float kLabelRowPixels = 30;  // rows of text below the plot area's top

// The derivative panel's vertical mapping for the marks drawn through the context; the
// current panel's mapping comes back at the end of the scope.
struct DerivativeMapping {
    // Saves the context's mapping before replacing it. panelScale[1] and panelOffset[1] must hold
    // the values of the frame on show.
    explicit DerivativeMapping(PlotContext& plot)
        : plot(plot), scale(plot.scaleY), offset(plot.offsetY) {
        plot.scaleY = plot.panelScale[1];
        plot.offsetY = plot.panelOffset[1];
    }
    ~DerivativeMapping() {
        plot.scaleY = scale;
        plot.offsetY = offset;
    }
    DerivativeMapping(const DerivativeMapping&) = delete;
    DerivativeMapping& operator=(const DerivativeMapping&) = delete;

    PlotContext& plot;
    float scale, offset;
};

}  // namespace

int formatEventLabel(const LabelMark& m, char* out, int size) {
    if (size <= 0) return 0;
    out[0] = '\0';
    // An empty text with length 0 tells label() that there is nothing to draw.
    if (m.row <= 0) return 0;
    // The arrow points at the onset: "<" leads when the text stands to its right, ">" ends it when
    // it stands to its left.
    const std::string text = std::string(m.firstHalf ? "<" : "") + "#" +
                             printF(static_cast<double>(m.row), 0) + ":Type" + m.typeDigit + "," +
                             printF(m.timeMs / 1000.0, 3) + "s," + printF(m.amplitudePa, 0) +
                             "pA," + printF(m.riseTimeMs, 1) + "rs," + printF(m.halfWidthMs, 1) +
                             "wd," + printF(m.width90Ms, 1) + "w90" + (m.firstHalf ? "" : ">");
    // Cuts the text to leave room for the terminator: a buffer of 8 takes 7 characters. The length
    // returned is the one after the cut.
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(out, text.data(), static_cast<std::size_t>(n));
    out[n] = '\0';
    return n;
}

float LiveMarks::timeOf(double position) const {
    // Multiplied as double and narrowed last: position 250 at 0.02 ms is 5 ms.
    return static_cast<float>(position * plot_.sampleIntervalMs);
}

float LiveMarks::xOf(double position) const {
    return deviceX(plot_, timeOf(position));
}

float LiveMarks::xOfOnset(int onset) const {
    // A negative onset is not mapped; offsetX, the pixel of time 0, stands in for it.
    return onset >= 0 ? xOf(onset) : plot_.offsetX;
}

float LiveMarks::yCurrent(float v) const {
    // Reads the stored mapping, so the result is the same inside and outside a DerivativeMapping.
    return v * plot_.panelScale[0] + plot_.panelOffset[0];
}

float LiveMarks::yDerivative(float v) const {
    return v * plot_.panelScale[1] + plot_.panelOffset[1];
}

float LiveMarks::plotTop() const {
    // viewTop is a fraction from the bottom, pixels count from the top: 0.95 of 800 pixels gives
    // 40.
    return (1.0f - plot_.viewTop) * plot_.deviceHeight;
}

float LiveMarks::plotBottom() const {
    return (1.0f - plot_.viewBottom) * plot_.deviceHeight;
}

void LiveMarks::triggerLevel(float diffTrigger) {
    const float y = yDerivative(diffTrigger);
    lineDevice(plot_, plot_.viewLeft * plot_.deviceWidth, y, plot_.viewRight * plot_.deviceWidth,
               y);
}

void LiveMarks::blankedTrigger(const BlankedTriggerMark& m) {
    DerivativeMapping panel(plot_);
    setColour(plot_, kBlankingColour);
    if (m.transientInFrame) {
        lineData(plot_, timeOf(m.transient), m.transientSlope, timeOf(m.trigger), m.triggerSlope);
    }
    // deviceY gives a height in the derivative panel here because the mapping above is in force.
    // The cross is sized in pixels, so it does not change with the axes.
    const float xp = xOf(m.trigger), yp = deviceY(plot_, m.triggerSlope);
    lineDevice(plot_, xp - 5, yp - 7, xp + 5, yp + 7);
    lineDevice(plot_, xp - 5, yp + 7, xp + 5, yp - 7);
    circleAtData(plot_, timeOf(m.transient), m.transientSlope, 5);
}

void LiveMarks::runningBaseline(float levelPa) {
    const float y = yCurrent(levelPa);
    lineDevice(plot_, plot_.viewLeft * plot_.deviceWidth, y, plot_.viewRight * plot_.deviceWidth,
               y);
}

void LiveMarks::eventBaseline(const EventBaselineMark& m) {
    // The same rule as in eventShape: type 1 gets colour 2, so baseline and shape match while the
    // type stays the same.
    setColour(plot_, m.initialType + 1);
    const float y = yCurrent(m.baseline);
    lineDevice(plot_, xOf(m.from), y, xOf(m.onset), y);
}

void LiveMarks::invertedEvent(const InvertedMark& m) {
    // Holds for the whole switch. The text below is unaffected, being placed in device pixels.
    DerivativeMapping panel(plot_);
    switch (m.kind) {
        case InvertedMarkKind::postReject:
            setColour(plot_, kBlankingColour);
            circleAtData(plot_, timeOf(m.position), m.slope, 5);
            circleAtData(plot_, timeOf(m.steepest), m.steepestSlope, 5);
            break;
        case InvertedMarkKind::preReject:
            setColour(plot_, kBlankingColour);
            circleAtData(plot_, timeOf(m.position), m.slope, 6);
            circleAtData(plot_, timeOf(m.steepest), m.steepestSlope, 5);
            textAtDevice(plot_, xOfOnset(m.onset), plotTop() + kLabelRowPixels, "PreInvThrReject");
            break;
        case InvertedMarkKind::mustInvertFound:
            setColour(plot_, kBlankingColour);
            circleAtData(plot_, timeOf(m.position), m.slope, 5);
            break;
        case InvertedMarkKind::mustInvertMissing:
            setColour(plot_, kMustInvertColour);
            circleAtData(plot_, timeOf(m.position), m.slope, 5);
            break;
    }
}

void LiveMarks::eventShape(const EventShapeMark& m) {
    setColour(plot_, m.type + 1);
    // A width line from its rise to its decay crossing, at the current where the decay crossed.
    auto widthLine = [&](float widthMs, float riseMs, float decayMs, float current) {
        const float xDecay = deviceX(plot_, decayMs);
        // Without an onset, with no width, or with a decay crossing at or beyond the picture's
        // right edge, the line is left out. The crossings are already times in ms, so they go to
        // deviceX without timeOf.
        if (m.onset >= 0 && widthMs > 0.0f && xDecay < plot_.deviceWidth) {
            const float y = yCurrent(current);
            lineDevice(plot_, deviceX(plot_, riseMs), y, xDecay, y);
        }
    };
    widthLine(m.width90Ms, m.t10Rise, m.t10Decay, m.current10Decay);
    widthLine(m.halfWidthMs, m.t50Rise, m.t50Decay, m.current50Decay);

    const float yPeak = yCurrent(m.peak), yBase = yCurrent(m.baseline);
    // Spans the samples around the peak: position 500 with halfAverage 5 gives a bar from 495 to
    // 505.
    lineDevice(plot_, xOf(m.peakPosition - m.halfAverage), yPeak,
               xOf(m.peakPosition + m.halfAverage), yPeak);
    // Dashed for the drop from peak to baseline and the baseline back to the onset, then solid
    // again for whatever is drawn next.
    setLineStyle(plot_, 1, 0);
    const float xPeak = xOf(m.peakPosition);
    lineDevice(plot_, xPeak, yPeak, xPeak, yBase);
    if (m.onset >= 0) lineDevice(plot_, xOf(m.onset), yBase, xPeak, yBase);
    setLineStyle(plot_, 0, 0);
}

void LiveMarks::onsetLine(int onset) {
    const float x = xOfOnset(onset);
    lineDevice(plot_, x, plotTop(), x, plotBottom());
}

void LiveMarks::triggerMark(int trigger, float durationMs) {
    const float t = timeOf(trigger);
    const float tEnd = t + durationMs;
    const float level = params_.diffTrigger;
    const float xEnd = deviceX(plot_, tEnd);
    lineDevice(plot_, deviceX(plot_, t), yDerivative(level), xEnd, yDerivative(level));
    // The end stroke runs from twice the level to zero, so it is centred on the level: for -10 it
    // spans -20 to 0.
    lineDevice(plot_, xEnd, yDerivative(2.0f * level), xEnd, yDerivative(0.0f));
}

void LiveMarks::label(const LabelMark& m) {
    char text[512];
    const int length = formatEventLabel(m, text, sizeof text);
    // Alignment and font size are set before the early return, so the context's text state changes
    // even when no label is drawn.
    setTextAlign(plot_, m.firstHalf ? 0 : 2, 1);
    setFontSize(plot_, kLabelFontSize);
    if (length == 0 || !isYes(params_.liveStats)) return;
    // List index 0 starts two rows, 60 pixels, below the plot top, and index 1 at 90. The row at
    // 30 is where invertedEvent writes its text.
    textAtDevice(plot_, xOfOnset(m.onset),
                 plotTop() + kLabelRowPixels * static_cast<float>(m.listIndex + 2), text);
    if (plot_.canvas) plot_.canvas->present();
}

void LiveMarks::reviewStep(LiveSwitches& live, ProgressState& progress) {
    if (live.review != ReviewMode::byEvent || !live.sweepDisplay) return;
    // Presented before the wait, so that the marks drawn so far are visible during it. The wait
    // does not depend on progress.interactive, and an empty wait_ is skipped.
    if (progress.interactive && plot_.canvas) plot_.canvas->present();
    if (wait_) wait_(live, progress);
}

}  // namespace mv

// The live marks drawn on a recording canvas: where each hook draws with a known mapping, and
// whole frames drawn by drawFrame and marked by detectFrame (labels, rejected events, the trigger
// mark at the frame's end, the sweep display off, results independent of the marks).
#include "plot/live_marks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plot/frame_display.h"
#include "support/busy_recording.h"
#include "support/counting_marks.h"
#include "support/detect_harness.h"
#include "support/recording_canvas.h"
#include "support/test_host.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

using test::Kind;
using test::Primitive;

constexpr Rgb kBlue{0, 0, 255}, kGreen{0, 255, 0}, kCyan{0, 255, 255}, kRed{255, 0, 0},
    kMagenta{255, 0, 255}, kBrown{153, 102, 41};

// A 1200 x 800 canvas with fixed mappings: time t ms at x = 200 + 10 t, current v at
// y = 300 - 2 v (panel 0, the current mapping), derivative v at y = 600 - 4 v (panel 1); 0.1 ms
// per sample; the plot area 0.13 .. 0.98 wide and 0 .. 0.96 high (top edge at y 32).
struct HookFixture : ::testing::Test {
    HookFixture() {
        canvas.charWidth = 8;
        canvas.charHeight = 16;
        attachCanvas(plot, &canvas);
        setClientSize(plot, 1200, 800);
        layoutPlot(plot);
        plot.viewLeft = 0.13f;
        plot.deviceWidth = 1200;
        plot.deviceHeight = 800;
        plot.scaleX = 10;
        plot.offsetX = 200;
        plot.scaleY = -2;
        plot.offsetY = 300;
        plot.sampleIntervalMs = 0.1f;
        plot.panelScale[0] = -2;
        plot.panelOffset[0] = 300;
        plot.panelScale[1] = -4;
        plot.panelOffset[1] = 600;
        params.diffTrigger = -5;
        params.triggerDurationMs = 1;
        params.liveStats = 'Y';
    }
    void expectLines(const std::vector<std::vector<int>>& lines) const {
        const auto drawn = canvas.all(Kind::Line);
        ASSERT_EQ(drawn.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& p = drawn[i].points;
            EXPECT_EQ((std::vector<int>{p[0].x, p[0].y, p[1].x, p[1].y}), lines[i]) << "line " << i;
        }
    }
    void expectCurrentMapping() const {
        EXPECT_EQ(plot.scaleY, -2.0f);
        EXPECT_EQ(plot.offsetY, 300.0f);
    }

    test::RecordingCanvas canvas;
    PlotContext plot;
    DetectParams params;
    // The review's wait as the step control leaves it after an "Epis" press: events off.
    int waits = 0;
    LiveMarks marks{plot, params, [this](LiveSwitches& live, ProgressState&) {
                        ++waits;
                        live.review = ReviewMode::off;
                    }};
};

TEST_F(HookFixture, LevelsSpanThePlotArea) {
    marks.triggerLevel(-5.0f);
    marks.runningBaseline(-10.0f);
    // 0.13 x 1200 = 156 .. 0.98 x 1200 = 1176; yD(-5) = 620, yI(-10) = 320.
    expectLines({{156, 620, 1176, 620}, {156, 320, 1176, 320}});
}

TEST_F(HookFixture, BlankedTriggerLineCrossAndCircleInTheDerivativePanel) {
    marks.blankedTrigger({100, -20.0f, 130, 15.0f, true});
    // Trigger at 10 ms (x 300, yD 680), transient at 13 ms (x 330, yD 540).
    expectLines({{330, 540, 300, 680}, {295, 673, 305, 687}, {295, 687, 305, 673}});
    const auto circles = canvas.all(Kind::Ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].points[0].x, 325);
    EXPECT_EQ(circles[0].points[0].y, 535);
    EXPECT_EQ(circles[0].points[1].x, 335);
    EXPECT_EQ(circles[0].colour, kBlue);
    EXPECT_EQ(circles[0].fill, kBlue);
    for (const auto& l : canvas.all(Kind::Line)) EXPECT_EQ(l.colour, kBlue);
    expectCurrentMapping();

    // A transient beyond the frame: no line to it, the cross and circle all the same.
    canvas.drawn.clear();
    marks.blankedTrigger({100, -20.0f, 2100, 15.0f, false});
    EXPECT_EQ(canvas.all(Kind::Line).size(), 2u);
    EXPECT_EQ(canvas.all(Kind::Ellipse).size(), 1u);
}

TEST_F(HookFixture, EventBaselineInTheInitialTypesColour) {
    const struct {
        int type;
        Rgb colour;
    } cases[] = {{1, kGreen}, {2, kCyan}, {3, kRed}};
    for (const auto& c : cases) {
        canvas.drawn.clear();
        marks.eventBaseline({c.type, -10.0f, 40, 90});
        expectLines({{240, 320, 290, 320}});
        EXPECT_EQ(canvas.drawn.back().colour, c.colour) << c.type;
    }
}

TEST_F(HookFixture, InvertedEventMarks) {
    const struct {
        InvertedMarkKind kind;
        int circles, firstRadius;
        Rgb colour;
        bool text;
    } cases[] = {
        {InvertedMarkKind::postReject, 2, 5, kBlue, false},
        {InvertedMarkKind::preReject, 2, 6, kBlue, true},
        {InvertedMarkKind::mustInvertFound, 1, 5, kBlue, false},
        {InvertedMarkKind::mustInvertMissing, 1, 5, kBrown, false},
    };
    for (const auto& c : cases) {
        canvas.drawn.clear();
        marks.invertedEvent({c.kind, 150, 10.0f, 120, -30.0f, 100});
        const auto circles = canvas.all(Kind::Ellipse);
        ASSERT_EQ(static_cast<int>(circles.size()), c.circles);
        // Position 150 = 15 ms: x 350, yD(10) = 560.
        EXPECT_EQ(circles[0].points[0].x, 350 - c.firstRadius);
        EXPECT_EQ(circles[0].points[0].y, 560 - c.firstRadius);
        EXPECT_EQ(circles[0].colour, c.colour);
        if (c.circles == 2) {  // the steepest slope: 12 ms, yD(-30) = 720
            EXPECT_EQ(circles[1].points[0].x, 315);
            EXPECT_EQ(circles[1].points[0].y, 715);
        }
        const auto texts = canvas.texts("PreInvThrReject");
        ASSERT_EQ(texts.size(), c.text ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(texts[0].points[0].x, 300);  // the onset, 10 ms
            EXPECT_EQ(texts[0].points[0].y, 62);   // 30 below the plot area's top
        }
        expectCurrentMapping();
    }
}

TEST_F(HookFixture, ShapeWidthsPeakWindowAndPeakToBaseline) {
    EventShapeMark m;
    m.type = 4;
    m.onset = 100;
    m.peakPosition = 130;
    m.halfAverage = 2;
    m.peak = -50.0f;
    m.baseline = -10.0f;
    m.width90Ms = 8.0f;
    m.t10Rise = 10.5f;
    m.t10Decay = 18.5f;
    m.current10Decay = -14.0f;
    m.halfWidthMs = 4.0f;
    m.t50Rise = 11.5f;
    m.t50Decay = 15.5f;
    m.current50Decay = -30.0f;
    marks.eventShape(m);
    expectLines({
        {305, 328, 385, 328},  // 10 % width at yI(-14)
        {315, 360, 355, 360},  // half width at yI(-30)
        {328, 400, 332, 400},  // the peak's averaging window, 12.8 .. 13.2 ms at yI(-50)
        {330, 400, 330, 320},  // peak down to the baseline, dashed
        {300, 320, 330, 320},  // onset to the peak along the baseline, dashed
    });
    const auto lines = canvas.all(Kind::Line);
    for (const auto& l : lines) EXPECT_EQ(l.colour, kMagenta);
    EXPECT_EQ(lines[2].style, 0);
    EXPECT_EQ(lines[3].style, 1);
    EXPECT_EQ(lines[4].style, 1);
    EXPECT_EQ(plot.penStyle, 0);

    // No widths for an onset in the lead-in, an unmeasured width or a decay beyond the device;
    // no baseline stretch without an onset.
    const struct {
        int onset;
        float width90, t10Decay, halfWidth;
        size_t lines;
    } cases[] = {
        {-5, 8.0f, 18.5f, 4.0f, 2},
        {100, -1.0f, 18.5f, 4.0f, 4},
        {100, 8.0f, 120.0f, 4.0f, 4},  // x = 1400
        {100, 8.0f, 18.5f, 0.0f, 4},
    };
    for (const auto& c : cases) {
        canvas.drawn.clear();
        EventShapeMark v = m;
        v.onset = c.onset;
        v.width90Ms = c.width90;
        v.t10Decay = c.t10Decay;
        v.halfWidthMs = c.halfWidth;
        marks.eventShape(v);
        EXPECT_EQ(canvas.all(Kind::Line).size(), c.lines) << c.onset << " " << c.width90;
    }
}

TEST_F(HookFixture, OnsetLineAndTriggerMark) {
    marks.onsetLine(100);
    marks.onsetLine(-20);  // in the lead-in: at time 0
    marks.triggerMark(105, params.triggerDurationMs);
    expectLines({
        {300, 32, 300, 800},
        {200, 32, 200, 800},
        {305, 620, 315, 620},  // the trigger level for the trigger duration, 10.5 .. 11.5 ms
        {315, 640, 315, 600},  // from twice the level up to 0
    });
}

LabelMark labelMark(int row, bool firstHalf) {
    LabelMark m;
    m.row = row;
    m.typeDigit = '2';
    m.timeMs = 12345.6f;
    m.amplitudePa = -52.4f;
    m.riseTimeMs = 0.44f;
    m.halfWidthMs = 4.06f;
    m.width90Ms = 12.04f;
    m.firstHalf = firstHalf;
    m.onset = 100;
    m.listIndex = 1;
    return m;
}

TEST(EventLabel, Format) {
    char text[128];
    EXPECT_EQ(formatEventLabel(labelMark(7, true), text, sizeof text), 43);
    EXPECT_STREQ(text, "<#7:Type2,12.346s,-52pA,0.4rs,4.1wd,12.0w90");
    formatEventLabel(labelMark(7, false), text, sizeof text);
    EXPECT_STREQ(text, "#7:Type2,12.346s,-52pA,0.4rs,4.1wd,12.0w90>");
    // Nothing stored yet: no label.
    EXPECT_EQ(formatEventLabel(labelMark(0, true), text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // A short buffer keeps a terminated prefix.
    char shortText[8];
    EXPECT_EQ(formatEventLabel(labelMark(7, true), shortText, sizeof shortText), 7);
    EXPECT_STREQ(shortText, "<#7:Typ");
}

TEST_F(HookFixture, LabelAlignmentRowAndSize) {
    marks.label(labelMark(7, true));
    marks.label(labelMark(8, false));
    const auto texts = canvas.all(Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.front(), '<');
    EXPECT_EQ(texts[0].alignH, 0);
    EXPECT_EQ(texts[1].text.back(), '>');
    EXPECT_EQ(texts[1].alignH, 2);
    for (const auto& t : texts) {
        EXPECT_EQ(t.alignV, 1);
        EXPECT_EQ(t.points[0].x, 300);               // at the onset line
        EXPECT_EQ(t.points[0].y, 32 + 90 + 16 / 2);  // third row, centred
        EXPECT_FLOAT_EQ(t.fontSize, 15 * kTextPixelsPerSize);
        EXPECT_EQ(t.direction, 0);
    }
    EXPECT_EQ(canvas.presents, 2);  // each label shows at once
}

TEST_F(HookFixture, NoLabelWithoutStatsOrBeforeTheFirstStoredEvent) {
    params.liveStats = 'N';
    marks.label(labelMark(7, true));
    params.liveStats = 'Y';
    marks.label(labelMark(0, false));
    EXPECT_TRUE(canvas.drawn.empty());
    EXPECT_EQ(canvas.presents, 0);
    // The alignment and size are set all the same, for the texts that follow.
    EXPECT_EQ(plot.alignH, 2);
    EXPECT_EQ(plot.fontSize, 15.0f);
}

TEST_F(HookFixture, ReviewStepsOnlyWhileEventsAreReviewedOnTheDisplay) {
    ProgressState progress;
    const struct {
        char display, events;
        int waited;        // calls of the review's wait
        char eventsAfter;  // the events button switched the mode off
    } cases[] = {{'Y', 'Y', 1, 'N'}, {'N', 'Y', 0, 'Y'}, {'Y', 'N', 0, 'N'}};
    for (const auto& c : cases) {
        waits = 0;
        params.sweepDisplay = c.display;
        params.showEvents = c.events;
        params.showTraces = 'N';
        progress.lastButton = ControlButton::events;
        LiveSwitches live = liveSwitchesOf(params);
        marks.reviewStep(live, progress);
        applyLiveSwitches(params, live);
        EXPECT_EQ(waits, c.waited) << c.display << c.events;
        EXPECT_EQ(params.showEvents, c.eventsAfter) << c.display << c.events;
    }
}

// Frames drawn by drawFrame and marked by detectFrame through the live marks, on a 1200 x 800
// recording canvas; a tee keeps the hook payloads, so positions can be checked against them.
struct Tee final : DetectMarks {
    Tee(DetectMarks& a, DetectMarks& b) : a(a), b(b) {}
    void triggerLevel(float v) override { a.triggerLevel(v), b.triggerLevel(v); }
    void blankedTrigger(const BlankedTriggerMark& m) override {
        a.blankedTrigger(m), b.blankedTrigger(m);
    }
    void runningBaseline(float v) override { a.runningBaseline(v), b.runningBaseline(v); }
    void eventBaseline(const EventBaselineMark& m) override {
        a.eventBaseline(m), b.eventBaseline(m);
    }
    void invertedEvent(const InvertedMark& m) override { a.invertedEvent(m), b.invertedEvent(m); }
    void eventShape(const EventShapeMark& m) override { a.eventShape(m), b.eventShape(m); }
    void onsetLine(int o) override { a.onsetLine(o), b.onsetLine(o); }
    void triggerMark(int t, float d) override { a.triggerMark(t, d), b.triggerMark(t, d); }
    void label(const LabelMark& m) override { a.label(m), b.label(m); }
    void reviewStep(LiveSwitches& p, ProgressState& s) override {
        a.reviewStep(p, s), b.reviewStep(p, s);
    }
    DetectMarks& a;
    DetectMarks& b;
};

struct ShownFrames : ::testing::Test {
    ShownFrames() {
        canvas.charWidth = 8;
        canvas.charHeight = 16;
        attachCanvas(plot, &canvas);
        setClientSize(plot, 1200, 800);
        layoutPlot(plot);
        DetectParams& p = run.params;
        test::inwardParams(p);
        p.showAxes = 'Y';
        p.sweepDisplay = 'Y';
        p.showEvents = 'N';
        p.liveStats = 'Y';
        p.zeroLines = 'Y';
        p.calPosition = 0;
        p.traceMin[0] = -80.0f;
        p.traceMax[0] = 20.0f;
        p.traceMin[1] = -150.0f;
        p.traceMax[1] = 50.0f;
        for (int i = 0; i < run.frameSamples(); ++i) timeAxis.push_back(i * double{run.dt()});
    }
    // Draws and detects frame k; `marked` is where detection's primitives start.
    void frame(const std::vector<float>& recording, int k) {
        clampTimeParameters(run.params, run.dt());
        test::loadFrame(recording, run.frameSamples(), k, run.dt(), run.params.diffWindowMs,
                        run.traces);
        drawFrame(plot, run.params, run.geometry, run.traces, timeAxis, labels, 1);
        marked = canvas.drawn.size();
        run.detect(k, &tee);
    }
    std::vector<Primitive> marks(Kind kind) const {
        std::vector<Primitive> out;
        for (size_t i = marked; i < canvas.drawn.size(); ++i) {
            if (canvas.drawn[i].kind == kind) out.push_back(canvas.drawn[i]);
        }
        return out;
    }
    float xOf(int position) const {
        return deviceX(plot, static_cast<float>(position * double{run.dt()}));
    }

    test::RecordingCanvas canvas;
    PlotContext plot;
    test::DetectRun run;
    std::vector<double> timeAxis;
    UnitLabels labels{{"pA", "pA / ms"}};
    LiveMarks live{plot, run.params};
    test::CountingMarks seen;
    Tee tee{live, seen};
    size_t marked = 0;
};

TEST_F(ShownFrames, LabelsInBothHalvesShowTheLastStoredEvent) {
    run.params.minAmplitudePa = 30.0f;
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    // Too small (before anything is stored: no label), stored in the first half, too small in the
    // second half (its predecessor's label), stored in the second half.
    plan.events = {{10.0, -20.0, 0.5, 5.0},
                   {40.0, -50.0, 0.5, 5.0},
                   {70.0, -20.0, 0.5, 5.0},
                   {85.0, -50.0, 0.5, 5.0}};
    frame(synthesizeTrace(plan), 1);
    ASSERT_EQ(run.count(), 2);
    ASSERT_EQ(seen.labels.size(), 4u);

    const auto texts = marks(Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    auto expected = [&](int row, bool firstHalf) {
        const test::StoredEvent e = run.row(row);
        char text[128];
        std::snprintf(text, sizeof text, "%s#%d:Type%c,%.3fs,%.0fpA,%.1frs,%.1fwd,%.1fw90%s",
                      firstHalf ? "<" : "", row, e.type, e.timeMs / 1000.0, double{e.amplitudePa},
                      double{e.riseTimeMs}, double{e.halfWidthMs}, double{e.width90Ms},
                      firstHalf ? "" : ">");
        return std::string(text);
    };
    const struct {
        int row;
        bool firstHalf;
        int alignH;
    } cases[] = {{1, true, 0}, {1, false, 2}, {2, false, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const LabelMark& m = seen.labels[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected(cases[i].row, cases[i].firstHalf));
        EXPECT_EQ(texts[i].alignH, cases[i].alignH);
        EXPECT_EQ(texts[i].alignV, 1);
        ASSERT_EQ(seen.shapes.size(), 4u);
        EXPECT_EQ(texts[i].colour, colourOf(seen.shapes[i + 1].type + 1));  // the event's type
        EXPECT_EQ(texts[i].points[0].x, static_cast<int>(xOf(m.onset)));
        EXPECT_EQ(texts[i].points[0].y, 32 + 30 * (m.listIndex + 2) + 8);
    }
    EXPECT_EQ(texts[0].text.substr(0, 10), "<#1:Type1,");
    EXPECT_EQ(texts[2].text.back(), '>');
}

TEST_F(ShownFrames, RejectedEventInMagentaWithoutALabel) {
    run.params.halfWidthLimitMs = 1.5f;  // shorter half widths are rejected
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    plan.events = {{20.0, -50.0, 0.5, 5.0}, {60.0, -50.0, 0.3, 0.8}};
    frame(synthesizeTrace(plan), 1);
    ASSERT_EQ(run.count(), 1);
    ASSERT_EQ(seen.onsets.size(), 2u);
    ASSERT_EQ(seen.shapes.size(), 2u);
    ASSERT_EQ(seen.shapes[1].type, 4);

    EXPECT_EQ(marks(Kind::Text).size(), 1u);  // the first event's only
    // The rejected event's onset line, peak window and peak-to-baseline lines are magenta.
    const int onsetX = static_cast<int>(xOf(seen.onsets[1]) + 0.5f);
    int magenta = 0;
    bool onsetLine = false;
    for (const auto& l : marks(Kind::Line)) {
        if (l.colour != kMagenta) continue;
        ++magenta;
        if (l.points[0].x == onsetX && l.points[1].x == onsetX && l.points[0].y == 32 &&
            l.points[1].y == 800) {
            onsetLine = true;
        }
    }
    EXPECT_TRUE(onsetLine);
    EXPECT_GE(magenta, 4);
}

TEST_F(ShownFrames, NoTriggerMarkWithinADifferentiationWindowOfTheFramesEnd) {
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    plan.events = {{40.0, -50.0, 0.5, 5.0}, {101.5, -50.0, 0.5, 5.0}};
    frame(synthesizeTrace(plan), 1);
    ASSERT_EQ(seen.labels.size(), 2u);
    const int w = static_cast<int>(run.params.diffWindowMs / run.dt() + 0.5f) + 1;
    ASSERT_LT(seen.labels[0].trigger + w, run.frameSamples());
    ASSERT_GE(seen.labels[1].trigger + w, run.frameSamples());

    const float yLevel = run.params.diffTrigger * plot.panelScale[1] + plot.panelOffset[1];
    auto triggerMarkAt = [&](int trigger) {
        const int x = static_cast<int>(xOf(trigger) + 0.5f);
        for (const auto& l : marks(Kind::Line)) {
            if (l.points[0].x == x && l.points[0].y == static_cast<int>(yLevel + 0.5f) &&
                l.points[1].y == l.points[0].y && l.points[1].x > x)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(triggerMarkAt(seen.labels[0].trigger));
    EXPECT_FALSE(triggerMarkAt(seen.labels[1].trigger));
    // Its other marks are there: the onset line and the label.
    EXPECT_EQ(seen.onsets.size(), 2u);
    EXPECT_EQ(marks(Kind::Text).size(), 2u);
}

TEST_F(ShownFrames, NothingDrawnWithTheSweepDisplayOff) {
    run.params.sweepDisplay = 'N';
    run.params.showEvents = 'Y';
    const auto recording = test::busyRecording();
    test::busyParams(run.params);
    for (int k = 1; k <= 3; ++k) {
        frame(recording, k);
        EXPECT_EQ(canvas.drawn.size(), marked);
    }
    EXPECT_EQ(seen.total(), 0);
    for (const auto& p : canvas.drawn) EXPECT_EQ(p.kind, Kind::Clear);
}

TEST_F(ShownFrames, ResultsIdenticalWithAndWithoutTheDrawing) {
    const auto recording = test::busyRecording();
    test::DetectRun quiet;
    test::busyParams(quiet.params);
    quiet.frames(recording, 1, 3);
    const DetectionState quietState = quiet.detection;

    test::busyParams(run.params);
    run.params.showEvents = 'Y';
    for (int k = 1; k <= 3; ++k) frame(recording, k);
    ASSERT_GT(quiet.count(), 3);
    EXPECT_TRUE(test::sameTables(quiet.table, run.table));
    EXPECT_EQ(run.detection.runningBaseline, quietState.runningBaseline);
    // And it did draw: blanking, inverted-event and rejection marks among them.
    EXPECT_GT(seen.blanked, 0);
    EXPECT_FALSE(seen.inverted.empty());
    bool blue = false, magenta = false;
    for (const auto& l : canvas.all(Kind::Line)) {
        blue |= l.colour == kBlue;
        magenta |= l.colour == kMagenta;
    }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(magenta);
    EXPECT_EQ(plot.scaleY, plot.panelScale[0]);  // the current panel's mapping is back
}

}  // namespace
}  // namespace mv

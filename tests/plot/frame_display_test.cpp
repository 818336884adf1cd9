#include "plot/frame_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/plot_fixture.h"
#include "support/synthetic_frame.h"

namespace mv {
namespace {

using test::Kind;
using test::Primitive;
using test::RecordedPlot;

TEST(PanelArea, StackedPanels) {
    struct Case {
        int n, s;
        float bottom, top;
    } cases[] = {
        {2, 0, 0.48f, 0.895f},
        {2, 1, 0.0f, 0.415f},
        {1, 0, 0.0f, 0.96f},
        {8, 0, 0.84f, 0.84f + (0.96f - 7 * 0.015f) / 8},  // narrow gaps beyond 7 panels
    };
    for (const auto& c : cases) {
        const PanelArea a = panelArea(0.0f, 0.96f, c.n, c.s);
        EXPECT_NEAR(a.bottom, c.bottom, 1e-6) << c.n << " " << c.s;
        EXPECT_NEAR(a.top, c.top, 1e-6) << c.n << " " << c.s;
    }
}

TEST(PanelTitle, ByTheUnitsLastCharacter) {
    EXPECT_EQ(panelTitle("pA"), "CURRENT (pA)");
    EXPECT_EQ(panelTitle("mV"), "POTENTIAL (mV)");
    EXPECT_EQ(panelTitle("pA / ms"), "pA / ms");
    EXPECT_EQ(panelTitle("(pA / ms)"), "(pA / ms)");
}

// A 2048-sample frame at 10 kHz drawn into 1200 x 800 with the current panel at -60..20 pA and
// the derivative panel at -20..20 pA/ms: limits that are whole ticks, so the panels' edges map
// to known pixels.
struct FrameFixture : ::testing::Test {
    FrameFixture() {
        const test::SyntheticEvent events[] = {{50.0f, -30.0f}, {150.0f, -45.0f}};
        frame = test::makeSyntheticFrame(2048, 0.1f, events);
        test::useSyntheticFrame(params, frame, 0.1f);
        params.traceMin[0] = -60.0f;
        params.traceMax[0] = 20.0f;
        params.traceMin[1] = -20.0f;
        params.traceMax[1] = 20.0f;
        params.showAxes = 'Y';
        params.sweepDisplay = 'Y';
        params.zeroLines = 'Y';
        params.calPosition = 0;
    }
    void draw() {
        drawFrame(r.plot, params, frame.geometry, frame.traces, frame.timeAxis, frame.unitLabels,
                  1);
    }
    std::vector<Primitive> polylines(size_t points) const {
        std::vector<Primitive> out;
        for (const auto& p : r.canvas.all(Kind::Polyline)) {
            if (p.points.size() == points) out.push_back(p);
        }
        return out;
    }

    RecordedPlot r;
    DetectParams params;
    test::SyntheticFrame frame;
};

TEST_F(FrameFixture, PanelsMapTheirLimitsToTheirEdges) {
    draw();
    const PlotContext& rec = r.plot;
    // Current panel 0.48 .. 0.895 of the height, derivative panel 0 .. 0.415.
    EXPECT_NEAR(-60.0f * rec.panelScale[0] + rec.panelOffset[0], 416.0f, 0.01f);
    EXPECT_NEAR(20.0f * rec.panelScale[0] + rec.panelOffset[0], 84.0f, 0.01f);
    EXPECT_NEAR(-20.0f * rec.panelScale[1] + rec.panelOffset[1], 800.0f, 0.01f);
    EXPECT_NEAR(20.0f * rec.panelScale[1] + rec.panelOffset[1], 468.0f, 0.01f);
    // The time axis runs just above the derivative panel.
    bool timeAxisLine = false;
    for (const auto& l : r.canvas.all(Kind::Line)) {
        timeAxisLine |= l.points[0].x == 156 && l.points[1].x == 1176 && l.points[0].y == 452 &&
                        l.points[1].y == 452;
    }
    EXPECT_TRUE(timeAxisLine);
    EXPECT_EQ(r.canvas.texts("TIME (ms)").size(), 1u);
    EXPECT_EQ(r.canvas.texts("CURRENT (pA)").size(), 1u);
    EXPECT_EQ(r.canvas.texts("pA / ms").size(), 1u);

    // Each trace is one path over its samples, in black, inside its panel.
    const auto traces = polylines(2048);
    ASSERT_EQ(traces.size(), 2u);  // derivative first, current last
    EXPECT_EQ(traces[1].colour, (Rgb{0, 0, 0}));
    EXPECT_EQ(traces[1].style, 0);
    EXPECT_EQ(traces[1].points.front().x, 156);
    for (const auto& p : traces[1].points) {
        EXPECT_GE(p.y, 84);
        EXPECT_LE(p.y, 416);
    }
    for (const auto& p : traces[0].points) EXPECT_GE(p.y, 468);
}

TEST_F(FrameFixture, LeavesTheTopPanelsMappingAndTheWholePlotArea) {
    r.plot.viewBottom = 0.0f;
    r.plot.viewTop = 0.96f;
    setTextStyle(r.plot, 1);
    setTextAlign(r.plot, 2, 2);
    draw();
    EXPECT_FLOAT_EQ(r.plot.scaleY, r.plot.panelScale[0]);
    EXPECT_FLOAT_EQ(r.plot.offsetY, r.plot.panelOffset[0]);
    EXPECT_FLOAT_EQ(r.plot.viewBottom, 0.0f);
    EXPECT_FLOAT_EQ(r.plot.viewTop, 0.96f);
    EXPECT_FLOAT_EQ(r.plot.viewLeft, 0.13f);
    EXPECT_EQ(r.plot.textDirection, 0);
    EXPECT_EQ(r.plot.alignH, 0);
    EXPECT_EQ(r.plot.alignV, 0);
    EXPECT_EQ(r.plot.backgroundColour, 15);
    EXPECT_EQ(r.canvas.all(Kind::Clear).at(0).colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(r.canvas.presents, 1);
}

TEST_F(FrameFixture, DashedZeroLineWhenTheLimitsStraddleZero) {
    params.traceMin[1] = 0.0f;  // the derivative panel does not straddle 0
    draw();
    std::vector<Primitive> dashed;
    for (const auto& l : r.canvas.all(Kind::Line)) {
        if (l.style == 1) dashed.push_back(l);
    }
    ASSERT_EQ(dashed.size(), 1u);
    // Value 0 of -60..20 in 84..416, across the plot area.
    EXPECT_EQ(dashed[0].points[0].y, 167);
    EXPECT_EQ(dashed[0].points[1].y, 167);
    EXPECT_EQ(dashed[0].points[0].x, 156);
    EXPECT_EQ(dashed[0].points[1].x, 1176);
    EXPECT_EQ(dashed[0].width, 1);
    EXPECT_EQ(polylines(2048).back().style, 0);

    params.zeroLines = 'N';
    r.canvas.drawn.clear();
    draw();
    for (const auto& l : r.canvas.all(Kind::Line)) EXPECT_EQ(l.style, 0);
}

TEST_F(FrameFixture, CalibrationBarsByPosition) {
    // Time bar 40 ms (a fifth of 204.7 ms); amplitude bar 20 pA (a fifth of 80 pA); the top edge
    // of the current panel is 20 pA and a row 0.19 of its 80 pA span.
    struct Case {
        int position;
        float x0, y0;
    } cases[] = {
        {4, 204.7f / 4 * 3, 20.0f - 20.0f},        // last column, top row
        {5, 0.0f, 20.0f - 0.19f * 80.0f - 20.0f},  // first column, second row
        {1, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        params.calPosition = c.position;
        r.canvas.drawn.clear();
        draw();
        const auto bars = polylines(3);
        ASSERT_EQ(bars.size(), 2u);
        const Primitive& bar = bars[1];  // the current panel's, drawn last
        const float sx = r.plot.scaleX, ox = r.plot.offsetX;
        const float sy = r.plot.panelScale[0], oy = r.plot.panelOffset[0];
        auto px = [&](float t) { return static_cast<int>(t * sx + ox + 0.5f); };
        auto py = [&](float v) { return static_cast<int>(v * sy + oy + 0.5f); };
        EXPECT_NEAR(bar.points[0].x, px(c.x0), 1) << c.position;
        EXPECT_NEAR(bar.points[0].y, py(c.y0), 1) << c.position;
        EXPECT_NEAR(bar.points[1].x, px(c.x0 + 40.0f), 1) << c.position;
        EXPECT_EQ(bar.points[1].y, bar.points[0].y);
        EXPECT_EQ(bar.points[2].x, bar.points[1].x);
        EXPECT_NEAR(bar.points[2].y, py(c.y0 + 20.0f), 1) << c.position;

        const auto time = r.canvas.texts("40 ms");
        const auto amp = r.canvas.texts("20 pA");
        ASSERT_EQ(time.size(), 2u);
        ASSERT_EQ(amp.size(), 1u);
        EXPECT_EQ(time[1].direction, 0);
        EXPECT_EQ(time[1].alignH, 1);
        EXPECT_EQ(time[1].alignV, 2);
        EXPECT_NEAR(time[1].points[0].x, px(c.x0 + 20.0f), 1);
        EXPECT_NEAR(time[1].points[0].y, c.y0 * sy + oy + 4.0f * -sy, 1);  // 4 pA below the bar
        EXPECT_EQ(amp[0].direction, 1);
        EXPECT_NEAR(amp[0].points[0].x, px(c.x0 + 42.0f), 1);
        EXPECT_EQ(r.canvas.texts("8 pA / ms").size(), 1u);  // the derivative panel's bar
    }
}

TEST_F(FrameFixture, CalibrationTextsInTheWindowsSizeWithoutAxes) {
    // Without axes nothing else sets the text size: the bars' texts must not inherit the
    // smaller size the event labels of the previous frame left.
    params.showAxes = 'N';
    params.calPosition = 4;
    setFontSize(r.plot, 15.0f);
    draw();
    const float size = std::hypot(1200.0f, 800.0f) / 65.0f * kTextPixelsPerSize;
    const auto texts = r.canvas.all(Kind::Text);
    ASSERT_EQ(texts.size(), 4u);  // two bars, each with its time and amplitude
    for (const auto& t : texts) EXPECT_FLOAT_EQ(t.fontSize, size) << t.text;
}

TEST_F(FrameFixture, FramesBeyondASecondShowSeconds) {
    const test::SyntheticEvent events[] = {{500.0f, -30.0f}};
    frame = test::makeSyntheticFrame(2048, 1.0f, events);
    test::useSyntheticFrame(params, frame, 1.0f);
    draw();
    EXPECT_EQ(r.canvas.texts("TIME (s)").size(), 1u);
    EXPECT_EQ(r.canvas.texts("TIME (ms)").size(), 0u);
    EXPECT_EQ(r.canvas.texts("2.2").size(), 1u);  // last tick of 0 .. 2200 ms
}

TEST_F(FrameFixture, AxesOffStillMapsAndDrawsTheTraces) {
    params.showAxes = 'N';
    r.plot.axesOn = 1;
    draw();
    EXPECT_TRUE(r.canvas.all(Kind::Text).empty());
    EXPECT_EQ(polylines(2048).size(), 2u);
    EXPECT_NEAR(20.0f * r.plot.panelScale[0] + r.plot.panelOffset[0], 84.0f, 0.01f);
    EXPECT_EQ(r.plot.axesOn, 1);
}

// Nothing to see: the surface is not even cleared or presented (a batch without display pays
// for no image work).
TEST_F(FrameFixture, SweepDisplayOffDrawsNothing) {
    params.sweepDisplay = 'N';
    r.plot.panelScale[0] = 123.0f;
    draw();
    EXPECT_TRUE(r.canvas.drawn.empty());
    EXPECT_EQ(r.canvas.presents, 0);
    EXPECT_FLOAT_EQ(r.plot.panelScale[0], 123.0f);
}

TEST_F(FrameFixture, WithoutACanvasOnlyTheMappingsAreSet) {
    attachCanvas(r.plot, nullptr);
    draw();
    EXPECT_TRUE(r.canvas.drawn.empty());
    EXPECT_NEAR(20.0f * r.plot.panelScale[0] + r.plot.panelOffset[0], 84.0f, 0.01f);
}

}  // namespace
}  // namespace mv

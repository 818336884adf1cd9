#include "plot/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot/plot_fixture.h"

namespace mv {
namespace {

using test::Kind;
using test::RecordedPlot;

struct ScaleCase {
    float min, max;
    int nMax;
    float axisMin, axisMax, step;
    int exponent;
};

TEST(ScaleAxis, StepRangeAndFactor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ScaleCase cases[] = {
        {0.0f, 0.0f, 4, -1.0f, 1.0f, 0.5f, 0},        // flat at zero
        {-50.0f, 20.0f, 4, -60.0f, 20.0f, 20.0f, 0},  // 70 / 4 -> 20
        {20.0f, -50.0f, 4, -60.0f, 20.0f, 20.0f, 0},  // reversed limits
        {10.0f, 10.0f, 4, 9.0f, 11.0f, 0.5f, 0},      // flat elsewhere: 0.9 .. 1.1 times
        {-5000.0f, 0.0f, 4, -5000.0f, 0.0f, 1000.0f, 3},
        {0.0f, 0.0005f, 4, 0.0f, 0.0005f, 0.0001f, -3},
        {0.0f, 204.7f, 13, 0.0f, 220.0f, 20.0f, 0},     // a 2048-sample frame at 10 kHz
        {0.0f, 2047.0f, 13, 0.0f, 2200.0f, 200.0f, 3},  // beyond 1000 ms: seconds
        {0.0f, 7.0f, 1, 0.0f, 10.0f, 10.0f, 0},         // one interval: widen until 1, 2, 5
        {-1.0f, 1.0f, 1, -1.0f, 1.0f, 1.0f, 0},         // straddling 0: at least 2
        {-40.5f, 40.5f, 4, -40.0f, 40.0f, 20.0f, 0},    // within 4 % of a tick: snapped
        {nan, 1.0f, 4, -1.0f, 1.0f, 0.5f, 0},           // not finite: -1 .. 1
        {-3e38f, 3e38f, 4, -1.0f, 1.0f, 0.5f, 0},
    };
    for (const auto& c : cases) {
        const AxisScale a = scaleAxis(c.min, c.max, c.nMax);
        EXPECT_FLOAT_EQ(a.min, c.axisMin) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(a.max, c.axisMax) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(a.step, c.step) << c.min << ".." << c.max;
        EXPECT_EQ(a.exponent, c.exponent) << c.min << ".." << c.max;
    }
}

TEST(AxisTitle, PrefixOrPowerOfTen) {
    struct Case {
        const char* title;
        float min, max;
        const char* shown;
    } cases[] = {
        {"CURRENT (pA)", 0.0f, 5000.0f, "CURRENT (nA)"},
        {"TIME (ms)", 0.0f, 2047.0f, "TIME (s)"},
        {"TIME (ms)", 0.0f, 204.7f, "TIME (ms)"},
        {"pA / ms", 0.0f, 0.0005f, "pA / ms / 10^-3"},
        {"pA / ms", 0.0f, 5000.0f, "pA / ms / 10^3"},
        {"(pA / ms)", 0.0f, 5000.0f, "(nA / ms)"},
        {"pA", 0.0f, 0.0005f, "fA"},  // two characters: the title is the unit
        {"CURRENT (V/s)", 0.0f, 5000.0f, "CURRENT (V/s) / 10^3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(axisTitle(c.title, scaleAxis(c.min, c.max, 4)), c.shown) << c.title;
    }
}

TEST(TickLabel, DecimalsFollowTheStep) {
    AxisScale a = scaleAxis(-0.3f, 0.3f, 6);                     // step 0.1, one decimal
    EXPECT_EQ(tickLabel(-0.3f + 0.1f + 0.1f + 0.1f, a), "0.0");  // no "-0.0" from rounding
    EXPECT_EQ(tickLabel(-0.2f, a), "-0.2");
    a = scaleAxis(-5000.0f, 0.0f, 4);  // thousands
    EXPECT_EQ(tickLabel(-4000.0f, a), "-4");
}

// Tick labels of a drawn axis, in drawing order.
std::vector<std::string> labels(const test::RecordingCanvas& c, int alignH) {
    std::vector<std::string> out;
    for (const auto& p : c.all(Kind::Text)) {
        if (p.direction == 0 && p.alignH == alignH && p.alignV == 1) out.push_back(p.text);
    }
    return out;
}

TEST(DrawAxis, VerticalTicksLabelsAndTitle) {
    struct Case {
        float min, max;
        const char* title;
        std::vector<std::string> ticks;
        const char* shownTitle;
    } cases[] = {
        {0.0f, 0.0f, "CURRENT (pA)", {"-1.0", "-0.5", "0.0", "0.5", "1.0"}, "CURRENT (pA)"},
        {-50.0f, 20.0f, "CURRENT (pA)", {"-60", "-40", "-20", "0", "20"}, "CURRENT (pA)"},
        {-5000.0f, 0.0f, "CURRENT (pA)", {"-5", "-4", "-3", "-2", "-1", "0"}, "CURRENT (nA)"},
        {0.0f, 0.0005f, "pA / ms", {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}, "pA / ms / 10^-3"},
    };
    for (const auto& c : cases) {
        RecordedPlot r;
        r.plot.viewBottom = 0.48f;  // the current panel: 0.415 high, so at most 4 intervals
        r.plot.viewTop = 0.895f;
        r.plot.textColour = 0;
        drawAxis(r.plot, c.min, c.max, 'Y', c.title);
        EXPECT_EQ(labels(r.canvas, 2), c.ticks) << c.title << " " << c.min;

        // Axis line left of the plot area (0.15 * 1200 - 16), over the panel's full height.
        const auto lines = r.canvas.all(Kind::Line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].points[0].x, 164);
        EXPECT_EQ(lines[0].points[0].y, 84);
        EXPECT_EQ(lines[0].points[1].y, 416);
        // Ticks from the axis into the plot area, from the bottom edge to the top edge.
        ASSERT_EQ(lines.size(), c.ticks.size() + 1);
        EXPECT_EQ(lines[1].points[0].y, 416);
        EXPECT_EQ(lines.back().points[0].y, 84);
        EXPECT_EQ(lines[1].points[1].x, 164 + 10);

        // The title reads upwards, centred on the panel, left of the widest label.
        const auto title = r.canvas.texts(c.shownTitle);
        ASSERT_EQ(title.size(), 1u) << c.shownTitle;
        EXPECT_EQ(title[0].direction, 1);
        EXPECT_EQ(title[0].alignH, 1);
        EXPECT_NEAR(title[0].points[0].y, 250, 1);
        size_t widest = 0;
        for (const auto& t : c.ticks) widest = std::max(widest, t.size());
        EXPECT_EQ(title[0].points[0].x, 164 - 8 - 8 * static_cast<int>(widest));
        // Labels right-aligned left of the axis, centred on their ticks.
        const auto first = r.canvas.texts(c.ticks.front());
        EXPECT_EQ(first[0].points[0].x, 160);  // 0.4 of a character left of the axis
        EXPECT_NEAR(first[0].points[0].y, 416 + 8, 1);
    }
}

TEST(DrawAxis, HorizontalAxisAlongTheTopEdge) {
    RecordedPlot r;
    r.plot.viewLeft = 0.13f;
    r.plot.viewBottom = 0.0f;
    r.plot.viewTop = 0.415f;
    drawAxis(r.plot, 0.0f, 204.7f, 'X', "TIME (ms)");
    EXPECT_FLOAT_EQ(deviceX(r.plot, 0.0f), 156.0f);
    EXPECT_FLOAT_EQ(deviceX(r.plot, 220.0f), 1176.0f);
    const auto lines = r.canvas.all(Kind::Line);
    ASSERT_EQ(lines.size(), 13u);  // the axis and 12 ticks 0, 20 .. 220
    EXPECT_EQ(lines[0].points[0].x, 156);
    EXPECT_EQ(lines[0].points[1].x, 1176);
    EXPECT_EQ(lines[0].points[0].y, 452);  // just above the panel: 468 - 16
    EXPECT_EQ(lines[1].points[1].y, 452 + 10);
    const auto title = r.canvas.texts("TIME (ms)");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].alignH, 1);
    EXPECT_EQ(title[0].alignV, 0);
    EXPECT_NEAR(title[0].points[0].x, 666, 1);
    EXPECT_NEAR(title[0].points[0].y, 452 - 20, 1);
    const auto tick = r.canvas.texts("220");
    ASSERT_EQ(tick.size(), 1u);
    EXPECT_NEAR(tick[0].points[0].x, 1176, 1);
    EXPECT_NEAR(tick[0].points[0].y, 452 - 3, 1);
}

TEST(DrawAxis, AxesOffSetsTheMappingAndDrawsNothing) {
    RecordedPlot r;
    r.plot.axesOn = 0;
    r.plot.viewBottom = 0.48f;
    r.plot.viewTop = 0.895f;
    drawAxis(r.plot, -50.0f, 20.0f, 'Y', "CURRENT (pA)");
    EXPECT_TRUE(r.canvas.drawn.empty());
    EXPECT_FLOAT_EQ(deviceY(r.plot, -60.0f), 416.0f);
    EXPECT_FLOAT_EQ(deviceY(r.plot, 20.0f), 84.0f);
    EXPECT_FLOAT_EQ(r.plot.deviceWidth, 1200.0f);
    EXPECT_FLOAT_EQ(r.plot.deviceHeight, 800.0f);
}

}  // namespace
}  // namespace mv

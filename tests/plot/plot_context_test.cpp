/*
 * Checks the drawing layer that turns data or device coordinates into canvas primitives. Most
 * tests take a plot joined to a recording canvas, set its mapping or style, draw, and then read
 * back the recorded primitives. Style calls change state kept in the plot, and that state applies
 * to whatever is drawn next, so each must come before the drawing it should affect. The last tests
 * cover when the pen reaches the canvas, drawing with no canvas attached, and clearing.
 */
#include "plot/plot_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/plot_fixture.h"

namespace mv {
namespace {

using test::Kind;
using test::RecordedPlot;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

// Callers pass palette indices rather than colours, so changing an entry recolours everything
// drawn with that number; the circle test below also relies on 4 being red.
TEST(Palette, FixedColours) {
    EXPECT_EQ(colourOf(0), kBlack);
    EXPECT_EQ(colourOf(4), kRed);
    EXPECT_EQ(colourOf(6), (Rgb{153, 102, 41}));
    EXPECT_EQ(colourOf(9), (Rgb{204, 204, 255}));
    EXPECT_EQ(colourOf(15), (Rgb{255, 255, 255}));
}

TEST(PlotContext, ColourFillsAndOutlinesACircle) {
    RecordedPlot r;
    r.plot.scaleX = 2.0f;
    r.plot.offsetX = 10.0f;
    r.plot.scaleY = -3.0f;
    r.plot.offsetY = 400.0f;
    setColour(r.plot, 4);
    // The centre is mapped, x = 10 + 2 * 5 = 20 and y = 400 - 3 * 10 = 370, but the radius is in
    // device pixels: the box is 10 wide and high despite the unequal scales.
    circleAtData(r.plot, 5.0f, 10.0f, 5);
    const auto e = r.canvas.all(Kind::Ellipse);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].colour, kRed);
    EXPECT_EQ(e[0].fill, kRed);
    EXPECT_EQ(e[0].points[0].x, 20 - 5);
    EXPECT_EQ(e[0].points[0].y, 370 - 5);
    EXPECT_EQ(e[0].points[1].x, 20 + 5);
    EXPECT_EQ(e[0].points[1].y, 370 + 5);
}

TEST(PlotContext, DashedThenSolidAgain) {
    RecordedPlot r;
    setLineStyle(r.plot, 1, 0);
    lineDevice(r.plot, 0, 0, 10, 0);
    // The style persists from line to line, so a dashed line has to be followed by an explicit
    // return to solid.
    setLineStyle(r.plot, 0, 0);
    lineDevice(r.plot, 0, 5, 10, 5);
    const auto lines = r.canvas.all(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].style, 1);
    EXPECT_EQ(lines[1].style, 0);
}

TEST(PlotContext, DevicePointsRoundAndTextPositionsTruncate) {
    RecordedPlot r;
    lineDevice(r.plot, 1.49f, 1.5f, -0.4f, 7.7f);
    textAtDevice(r.plot, 1.9f, 7.9f, "x");
    const auto line = r.canvas.all(Kind::Line).at(0);
    EXPECT_EQ(line.points[0].x, 1);
    EXPECT_EQ(line.points[0].y, 2);
    EXPECT_EQ(line.points[1].x, 0);
    EXPECT_EQ(line.points[1].y, 8);
    const auto text = r.canvas.all(Kind::Text).at(0);
    EXPECT_EQ(text.points[0].x, 1);
    EXPECT_EQ(text.points[0].y, 7);
}

TEST(PlotContext, FarAndNanPointsStayFinite) {
    RecordedPlot r;
    r.plot.scaleY = -1e30f;
    // The first y overflows float (-1e30 * 1e10) and the second is NaN. Converting either to int
    // is undefined in C++, so both must be limited beforehand; the NaN is expected at the far
    // negative end too.
    lineData(r.plot, 0.0f, 1e10f, 1.0f, std::nanf(""));
    const auto line = r.canvas.all(Kind::Line).at(0);
    EXPECT_LT(line.points[0].y, -3000000);  // far off, in the right direction
    EXPECT_LT(line.points[1].y, -3000000);
}

TEST(PlotContext, CentredTextMovesByHalfItsHeightOrAThirdOfItsWidth) {
    struct Case {
        int direction, alignH, alignV;
        int x, y;  // reference point passed on for a 6 x 16 text "abcdef" at (100, 200)
    } cases[] = {
        {0, 1, 1, 100, 208},  // centred both ways: down by half the height
        {0, 0, 0, 100, 200}, {0, 2, 2, 100, 200},
        {1, 1, 1, 116, 200},  // reading upwards: right by a third of the width (48 / 3)
        {1, 1, 0, 100, 200},
    };
    // A shift is expected only when both alignments are 1; the alignment values themselves still
    // reach the canvas unchanged.
    for (const auto& c : cases) {
        RecordedPlot r;
        setTextStyle(r.plot, c.direction);
        setTextAlign(r.plot, c.alignH, c.alignV);
        textAtDevice(r.plot, 100.0f, 200.0f, "abcdef");
        const auto t = r.canvas.all(Kind::Text).at(0);
        EXPECT_EQ(t.points[0].x, c.x) << c.direction << c.alignH << c.alignV;
        EXPECT_EQ(t.points[0].y, c.y) << c.direction << c.alignH << c.alignV;
        EXPECT_EQ(t.alignH, c.alignH);
        EXPECT_EQ(t.alignV, c.alignV);
        EXPECT_EQ(t.direction, c.direction);
    }
}

TEST(PlotContext, TextSizeFollowsTheClientDiagonal) {
    RecordedPlot r;
    setTextStyle(r.plot, 0);
    // 1442.2 is the diagonal of a 1200 x 800 client area, giving a size of about 22.2. The plot
    // keeps this unscaled size, and the canvas receives it times kTextPixelsPerSize.
    EXPECT_NEAR(r.plot.fontSize, 1442.2f / 65.0f, 0.01f);
    textAtDevice(r.plot, 0, 0, "a");
    setFontSize(r.plot, 15.0f);
    textAtDevice(r.plot, 0, 0, "b");
    const auto texts = r.canvas.all(Kind::Text);
    EXPECT_NEAR(texts[0].fontSize, 1442.2f / 65.0f * kTextPixelsPerSize, 0.01f);
    EXPECT_FLOAT_EQ(texts[1].fontSize, 15.0f * kTextPixelsPerSize);
}

TEST(PlotContext, PolylineAndPathShareTheMapping) {
    RecordedPlot r;
    r.plot.scaleX = 10.0f;
    r.plot.scaleY = -10.0f;
    r.plot.offsetY = 100.0f;
    const double xs[] = {0.0, 1.0, 2.0};
    const float ys[] = {0.0f, 1.0f, 0.5f};
    polylineData(r.plot, xs, ys, 3);
    // Moving only sets the start point, so three points give two lines. Each line then starts
    // where the previous one ended, which is why lines[1] must match the polyline's points 1 and
    // 2.
    moveToData(r.plot, 0.0f, 0.0f);
    lineToData(r.plot, 1.0f, 1.0f);
    lineToData(r.plot, 2.0f, 0.5f);
    const auto poly = r.canvas.all(Kind::Polyline).at(0);
    const auto lines = r.canvas.all(Kind::Line);
    ASSERT_EQ(poly.points.size(), 3u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(poly.points[2].x, 20);
    EXPECT_EQ(poly.points[2].y, 95);
    EXPECT_EQ(lines[1].points[0].y, poly.points[1].y);
    EXPECT_EQ(lines[1].points[1].y, poly.points[2].y);
}

TEST(PlotContext, PenIsSentOnlyAfterAChange) {
    struct CountingCanvas : test::RecordingCanvas {
        void setPen(Rgb c, int style, int width) override {
            ++pens;
            RecordingCanvas::setPen(c, style, width);
        }
        int pens = 0;
    } canvas;
    PlotContext plot;
    attachCanvas(plot, &canvas);
    setColour(plot, 2);
    for (int i = 0; i < 5; ++i) lineDevice(plot, 0, 0, 1, 1);
    setLineStyle(plot, 1, 1);
    lineDevice(plot, 0, 0, 1, 1);
    // One pen for the five lines sharing a colour, and one more after the style change.
    EXPECT_EQ(canvas.pens, 2);
}

TEST(PlotContext, WithoutACanvasNothingHappens) {
    PlotContext plot;
    setClientSize(plot, 100, 100);
    clearPlot(plot);
    lineDevice(plot, 0, 0, 1, 1);
    circleAtData(plot, 0, 0, 5);
    textAtDevice(plot, 0, 0, "x");
    const TextSize size = textExtent(plot, "x");
    EXPECT_EQ(size.width, 0);
    // No canvas has received the pen, so it must stay marked as pending.
    EXPECT_EQ(plot.penDirty, 1);
}

TEST(PlotContext, ClearFillsTheClientAreaWithTheBackground) {
    RecordedPlot r;
    // The background is a palette index too; 15 is white.
    r.plot.backgroundColour = 15;
    setClientSize(r.plot, 640, 480);
    clearPlot(r.plot);
    const auto c = r.canvas.all(Kind::Clear).at(0);
    EXPECT_EQ(c.colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(r.canvas.width, 640);
    EXPECT_EQ(r.canvas.height, 480);
}

}  // namespace
}  // namespace mv

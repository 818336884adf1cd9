/*
 * Draws through the plot functions onto a raster canvas and checks the picture by reading pixels
 * back from a snapshot. The fixture attaches a 1200 x 800 canvas, then sets the size, lays out and
 * clears, so each test starts from a blank page. Tests that call the drawing primitives directly
 * present the canvas before taking the snapshot. Most checks count dark pixels within a rectangle
 * instead of comparing whole images, which leaves room for differences in fonts and smoothing.
 */
#include "platform/qt/raster_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <filesystem>
#include <thread>

#include "plot/frame_display.h"
#include "plot/plot_context.h"
#include "support/synthetic_frame.h"

namespace mv {
namespace {

// All three channels must be below 100, so pure red (255, 0, 0) is not dark, and neither are the
// light greys at smoothed edges.
bool isDark(QRgb c) {
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

int darkPixels(const QImage& img, QRect r) {
    // Clipping to the image keeps pixel() in range when a rectangle reaches past the edge. QRect's
    // right() and bottom() are inclusive, hence <= in both loops; an empty intersection counts 0.
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) n += isDark(img.pixel(x, y));
    }
    return n;
}

struct RasterPlot : ::testing::Test {
    RasterPlot() : canvas(1200, 800) {
        attachCanvas(plot, &canvas);
        setClientSize(plot, 1200, 800);
        layoutPlot(plot);
        // Set before the clear, which paints with it; the frame test expects white in the corners.
        plot.backgroundColour = 15;
        clearPlot(plot);
    }
    PlotContext plot;
    RasterCanvas canvas;
};

TEST_F(RasterPlot, SyntheticFrameIsDrawnReadably) {
    const test::SyntheticEvent events[] = {{30.0f, -25.0f}, {95.0f, -50.0f}, {160.0f, -35.0f}};
    test::SyntheticFrame frame = test::makeSyntheticFrame(2048, 0.1f, events, 0.0f);
    DetectParams params;
    test::useSyntheticFrame(params, frame, 0.1f);
    params.showAxes = 'Y';
    params.sweepDisplay = 'Y';
    params.zeroLines = 'Y';
    params.calPosition = 4;
    drawFrame(plot, params, frame.geometry, frame.traces, frame.timeAxis, frame.unitLabels, 1);
    const QImage img = canvas.snapshot();
    ASSERT_EQ(img.size(), QSize(1200, 800));

    const std::filesystem::path dir = MORVELAN_PICTURE_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(canvas.savePng((dir / "synthetic_frame.png").string()));

    // White background outside the panels.
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1196, 796), qRgb(255, 255, 255));
    // The vertical axis line left of the current panel (0.13 * 1200 - 16), over the panel.
    for (int y = 90; y < 410; y += 20) EXPECT_TRUE(isDark(img.pixel(140, y))) << y;
    // Ticks, labels and the upward title left of it, all inside the picture.
    EXPECT_GT(darkPixels(img, QRect(100, 84, 38, 332)), 200);
    EXPECT_GT(darkPixels(img, QRect(60, 150, 40, 200)), 100);  // CURRENT (pA), reading upwards
    // The lowest tick label of the bottom panel is whole: dark pixels in the last rows of the
    // label column, but not cut at the edge only.
    EXPECT_GT(darkPixels(img, QRect(100, 780, 38, 20)), 20);
    // The current trace crosses every column of the plot area at the baseline level or below.
    const int baselineY = static_cast<int>(plot.panelOffset[0]);
    EXPECT_GT(darkPixels(img, QRect(160, baselineY - 6, 1000, 12)), 800);
    // Time axis labels and title between the panels.
    EXPECT_GT(darkPixels(img, QRect(156, 416, 1020, 36)), 200);
}

TEST_F(RasterPlot, PaletteColoursAndDashes) {
    // Unit scale and zero offset make data coordinates equal device pixels, so the circle's centre
    // is read at (100, 100) and its left edge at 100 - 5 = 95.
    plot.scaleX = 1.0f;
    plot.offsetX = 0.0f;
    plot.scaleY = 1.0f;
    plot.offsetY = 0.0f;
    setColour(plot, 4);
    circleAtData(plot, 100.0f, 100.0f, 5);
    setColour(plot, 0);
    setLineStyle(plot, 1, 1);
    lineDevice(plot, 200, 300, 400, 300);
    setLineStyle(plot, 0, 1);
    lineDevice(plot, 200, 320, 400, 320);
    canvas.present();
    const QImage img = canvas.snapshot();
    EXPECT_EQ(img.pixel(100, 100), qRgb(255, 0, 0));  // filled
    EXPECT_EQ(img.pixel(95, 100), qRgb(255, 0, 0));   // outlined
    int dashedDark = 0, solidDark = 0;
    // Columns 210 to 389 stay 10 pixels clear of both line ends. The solid line must darken all
    // 180; the dashed one over half, yet leave at least 11 light.
    for (int x = 210; x < 390; ++x) {
        dashedDark += isDark(img.pixel(x, 300));
        solidDark += isDark(img.pixel(x, 320));
    }
    EXPECT_EQ(solidDark, 180);
    EXPECT_GT(dashedDark, 90);
    EXPECT_LT(dashedDark, 170);
}

TEST_F(RasterPlot, CentredTextAroundItsPoint) {
    setColour(plot, 0);
    setTextStyle(plot, 0);
    const TextSize size = textExtent(plot, "MMMM");
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 10);
    setTextAlign(plot, 1, 1);
    textAtDevice(plot, 600.0f, 400.0f, "MMMM");
    canvas.present();
    const QImage img = canvas.snapshot();
    const int w = size.width / 2, h = size.height / 2;
    // The two halves meet at x = 600 without overlapping. Four equal letters split evenly there,
    // so the counts may differ by at most a fifth of their sum, for example 110 against 90.
    const int left = darkPixels(img, QRect(600 - w, 400 - h, w, 2 * h));
    const int right = darkPixels(img, QRect(600, 400 - h, w, 2 * h));
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, (left + right) / 5);
    // A strip of 15 rows ending 5 rows above the text box must stay blank, which catches text
    // placed too high.
    EXPECT_EQ(darkPixels(img, QRect(600 - w - 20, 400 - h - 20, 2 * w + 40, 15)), 0);
}

TEST_F(RasterPlot, Latin1MicroSignReadsLikeUtf8) {
    setTextStyle(plot, 0);
    // The literals are split because A is a hex digit and would otherwise join the escape before
    // it.
    EXPECT_EQ(textExtent(plot,
                         "\xB5"
                         "A")
                  .width,
              textExtent(plot,
                         "\xC2\xB5"
                         "A")
                  .width);
}

TEST_F(RasterPlot, ClearTakesTheClientSize) {
    setClientSize(plot, 640, 480);
    clearPlot(plot);
    canvas.present();
    EXPECT_EQ(canvas.snapshot().size(), QSize(640, 480));
}

TEST_F(RasterPlot, SnapshotsWhileAnotherThreadDraws) {
    const test::SyntheticEvent events[] = {{50.0f, -30.0f}};
    test::SyntheticFrame frame = test::makeSyntheticFrame(2048, 0.1f, events);
    DetectParams params;
    test::useSyntheticFrame(params, frame, 0.1f);
    params.showAxes = 'Y';
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            drawFrame(plot, params, frame.geometry, frame.traces, frame.timeAxis, frame.unitLabels,
                      1);
        }
        done = true;
    });
    int seen = 0;
    // Until the join, this thread touches only the canvas and the flag; the plot, parameters and
    // frame belong to the worker.
    while (!done) {
        const QImage img = canvas.snapshot();
        seen += img.width() == 1200;
    }
    // Joined before the locals the worker captured by reference go out of scope, and so that the
    // last snapshot shows a finished frame.
    worker.join();
    EXPECT_GT(seen, 0);
    EXPECT_GT(darkPixels(canvas.snapshot(), QRect(0, 0, 1200, 800)), 1000);
}

}  // namespace
}  // namespace mv

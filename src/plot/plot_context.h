// The one drawing target of the program: a canvas, the plot area inside it, the data-to-device
// mappings, the 16-colour palette and the current pen, fill and text attributes.
//
// Coordinates: device x in pixels from the left, device y in pixels from the top; plot-area
// fractions x from the left edge, y from the bottom edge (so viewTop > viewBottom). A data point
// maps to x = value * scaleX + offsetX, y = value * scaleY + offsetY (scaleY negative); drawAxis
// sets the mappings. Line, path and circle coordinates are rounded to whole pixels, text positions
// truncated.
//
// Pen, fill and font are sent to the canvas lazily: the setters only mark them dirty, and the next
// primitive that needs one re-sends it. Without a canvas every primitive returns at once, so a
// run that shows nothing pays nothing for drawing.
//
// Threads: only the worker thread draws. The GUI thread may call setClientSize at any time (the
// size fields are atomic); the next clearPlot and drawAxis pick the new size up.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace mv {

inline constexpr int kPaletteSize = 16;

struct PlotContext {
    Canvas* canvas = nullptr;  // null: nothing is drawn
    std::atomic<int32_t> clientWidth{0};
    std::atomic<int32_t> clientHeight{0};
    float deviceWidth = 0.0f;  // client size as reals, copied by every drawAxis
    float deviceHeight = 0.0f;
    float viewLeft = 0.15f, viewTop = 0.96f, viewRight = 0.98f, viewBottom = 0.0f;
    float scaleX = 1.0f, offsetX = 0.0f, scaleY = -1.0f, offsetY = 0.0f;
    uint8_t axesOn = 1;
    uint8_t backgroundColour = 9;
    uint8_t axisColour = 0;
    uint8_t textColour = 8;
    int32_t colourIndex = 0;
    Rgb penRgb, textRgb, fillRgb;
    int32_t penStyle = 0;  // 0 solid, 1 dashed
    int32_t penWidth = 0;  // pixels; 0 the thinnest line
    int32_t penDirty = 1, brushDirty = 1, fontDirty = 1;
    int32_t textDirection = 0;  // quarter turns counter-clockwise: 0, 1 upwards, 3 downwards
    int32_t alignH = 0;         // 0 left, 1 centre, 2 right
    int32_t alignV = 0;         // 0 bottom, 1 centred, 2 top
    float fontSize = 12.0f;     // nominal size; the em height is fontSize * kTextPixelsPerSize
    int32_t textScaling = 1;    // 1: setTextStyle sizes the text after the client diagonal
    // Device point where the current path (moveToData / lineToData) stands.
    DevicePoint pathAt;
    // The frame drawFrame drew last: its sample interval (ms) and each panel's vertical mapping
    // (panel 0 the current, 1 the derivative), for the marks drawn over it.
    float sampleIntervalMs = 0.0f;
    float panelScale[2] = {};
    float panelOffset[2] = {};
    // Scratch points of polylineData; grows to the longest polyline and is then reused.
    std::vector<DevicePoint> scratch;
};

// The em height in pixels per unit of fontSize. setTextStyle makes fontSize the client diagonal
// / 65, so ordinary text follows the image size (17 px at 1200 x 800); the event labels ask for
// size 15 (12 px) and so stay inside their 30-pixel rows at any size.
inline constexpr float kTextPixelsPerSize = 0.8f;

Rgb colourOf(int index);  // palette colour of index 0..15; other indexes wrap modulo 16

// Attaches `canvas` (null detaches) and marks pen, fill and font for re-sending.
void attachCanvas(PlotContext& plot, Canvas* canvas);
// Records the client size; any thread.
void setClientSize(PlotContext& plot, int width, int height);

// Plot area of a single plot: left 0.15, right 0.98, bottom 0, top 0.96.
void layoutPlot(PlotContext& plot);
void setColour(PlotContext& plot, int index);
void setLineStyle(PlotContext& plot, int style, int width);
void setTextAlign(PlotContext& plot, int horizontal, int vertical);
// Text direction; fontSize becomes the client diagonal / 65 (textScaling 1).
void setTextStyle(PlotContext& plot, int direction);
void setFontSize(PlotContext& plot, float size);

// Width and height of the text in the current font; 0 x 0 without a canvas.
TextSize textExtent(PlotContext& plot, std::string_view text);
// Text with its reference point at (x, y) after the alignment: the cell's left, centre or right
// at x; its bottom at y for alignV 0 and 1, its top for 2. alignV 1 centres instead: horizontal
// text moves down by half its height, upward text right by a third of its unrotated width.
void textAtDevice(PlotContext& plot, float x, float y, std::string_view text);
void textAtData(PlotContext& plot, float x, float y, std::string_view text);
void lineDevice(PlotContext& plot, float x0, float y0, float x1, float y1);
void lineData(PlotContext& plot, float x0, float y0, float x1, float y1);
void moveToData(PlotContext& plot, float x, float y);
void lineToData(PlotContext& plot, float x, float y);
// One path through `count` mapped points.
void polylineData(PlotContext& plot, const double* xs, const float* ys, int count);
// A disc of `radius` pixels around the mapped point: outlined with the pen, filled with the fill.
void circleAtData(PlotContext& plot, float x, float y, int radius);
// Fills the whole client area with the background colour, which text cells then use too.
void clearPlot(PlotContext& plot);

// Device coordinates of a data point under the current mappings.
inline float deviceX(const PlotContext& plot, float x) {
    return x * plot.scaleX + plot.offsetX;
}
inline float deviceY(const PlotContext& plot, float y) {
    return y * plot.scaleY + plot.offsetY;
}

}  // namespace mv

// The drawing surface behind the plot context: lines, polylines, ellipses and text in device
// pixels (x from the left, y from the top), with the pen, fill and font set beforehand.
//
// The plot context (src/plot/plot_context.h) is the only caller; it rounds coordinates, applies
// the text alignment shift and re-creates pen, fill and font only when they changed, so a canvas
// just keeps the last state it was given. Implementations: the raster canvas on a Qt image
// (src/platform/qt/) and the recording canvas of the tests. A canvas is drawn on by one thread at
// a time; `present` states when what was drawn may be shown elsewhere.
#pragma once

#include <cstdint>
#include <string_view>

namespace mv {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

struct DevicePoint {
    int x = 0, y = 0;
};

struct TextSize {
    int width = 0, height = 0;
};

struct Canvas {
    virtual ~Canvas() = default;

    // Makes the surface width x height pixels (when it differs) and fills all of it with
    // `colour`, which also becomes the background of text cells.
    virtual void clear(Rgb colour, int width, int height) = 0;

    // Pen of lines, polylines and ellipse outlines. style 0 solid, 1 dashed; width 0 is the
    // thinnest line the surface draws.
    virtual void setPen(Rgb colour, int style, int width) = 0;
    // Fill of ellipses.
    virtual void setFill(Rgb colour) = 0;
    // Font of text: `pixelSize` is the em height in pixels; `direction` is the rotation in
    // quarter turns counter-clockwise (0 horizontal, 1 reading upwards, 3 reading downwards).
    virtual void setFont(Rgb colour, int direction, float pixelSize) = 0;

    virtual void line(DevicePoint from, DevicePoint to) = 0;
    // Connected segments through `count` points (nothing for fewer than 2).
    virtual void polyline(const DevicePoint* points, int count) = 0;
    // Ellipse inside the box left..right-1, top..bottom-1, outlined with the pen and filled.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;

    // Width and height of the unrotated text cell in the current font.
    virtual TextSize textExtent(std::string_view text) = 0;
    // Text in the current font on an opaque cell. The reference point `at` is on the cell's
    // left, centre or right (alignH 0, 1, 2) along the reading direction, and on its bottom
    // (alignV 0 or 1) or top (alignV 2); the plot context has already moved the point for the
    // centring of alignV 1, which is passed only so that recordings keep it. UTF-8; text that is
    // not valid UTF-8 is read as Latin-1.
    virtual void text(DevicePoint at, std::string_view text, int alignH, int alignV) = 0;

    // What was drawn so far may be shown: called at the end of every frame and after each live
    // event label. No-op for surfaces that show every primitive at once.
    virtual void present() {}
};

}  // namespace mv

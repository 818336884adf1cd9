// A canvas that keeps every primitive instead of drawing it, for tests of what the plot code
// draws: kind, pen or text colour, pen style and width, fill, device points, text, alignment,
// direction and font size.
//
// Text metrics are fixed and simple: every character is `charWidth` pixels wide (0.6 of the font
// size when 0) and a line is `charHeight` pixels high (1.2 of the font size when 0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace mv::test {

enum class Kind { Clear, Line, Polyline, Ellipse, Text };

struct Primitive {
    Kind kind = Kind::Line;
    Rgb colour;  // pen colour; text colour for Text; fill for Clear
    int style = 0;
    int width = 0;
    Rgb fill;                         // Ellipse
    std::vector<DevicePoint> points;  // Line: 2; Polyline: all; Ellipse: left-top, right-bottom;
                                      // Text: the reference point
    std::string text;
    int alignH = 0, alignV = 0, direction = 0;
    float fontSize = 0.0f;
};

struct RecordingCanvas : Canvas {
    void clear(Rgb colour, int w, int h) override;
    void setPen(Rgb colour, int style, int width) override;
    void setFill(Rgb colour) override { fill_ = colour; }
    void setFont(Rgb colour, int direction, float pixelSize) override;
    void line(DevicePoint from, DevicePoint to) override;
    void polyline(const DevicePoint* points, int count) override;
    void ellipse(int left, int top, int right, int bottom) override;
    TextSize textExtent(std::string_view text) override;
    void text(DevicePoint at, std::string_view text, int alignH, int alignV) override;
    void present() override { ++presents; }

    // The primitives of one kind, in drawing order.
    std::vector<Primitive> all(Kind kind) const;
    // The text primitives whose text equals `text`.
    std::vector<Primitive> texts(std::string_view text) const;

    std::vector<Primitive> drawn;
    int width = 0, height = 0;  // surface size given by the last clear
    int presents = 0;
    int charWidth = 0, charHeight = 0;

  private:
    Rgb pen_, fill_, textColour_;
    int style_ = 0, penWidth_ = 0, direction_ = 0;
    float fontSize_ = 0.0f;
};

}  // namespace mv::test

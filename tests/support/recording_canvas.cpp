/*
 * Stands in for a drawing surface by storing calls as data. Pen, fill and font setters only change
 * the current state, and each drawing call copies the part of that state it uses into a new
 * primitive, so later setter calls leave earlier records as they were. The query methods filter
 * the one list, which keeps drawing order.
 */
#include "support/recording_canvas.h"

#include <cmath>

namespace mv::test {

// Clearing is recorded like any other primitive and does not empty the list, so what was drawn
// before it can still be queried.
void RecordingCanvas::clear(Rgb colour, int w, int h) {
    width = w;
    height = h;
    Primitive p;
    p.kind = Kind::Clear;
    p.colour = colour;
    p.points = {{0, 0}, {w, h}};
    drawn.push_back(p);
}

void RecordingCanvas::setPen(Rgb colour, int style, int width) {
    pen_ = colour;
    style_ = style;
    // The parameter hides the member of the same name, which holds the surface width; the pen
    // width has its own field.
    penWidth_ = width;
}

void RecordingCanvas::setFont(Rgb colour, int direction, float pixelSize) {
    textColour_ = colour;
    direction_ = direction;
    fontSize_ = pixelSize;
}

void RecordingCanvas::line(DevicePoint from, DevicePoint to) {
    Primitive p;
    p.kind = Kind::Line;
    p.colour = pen_;
    p.style = style_;
    p.width = penWidth_;
    p.points = {from, to};
    drawn.push_back(p);
}

void RecordingCanvas::polyline(const DevicePoint* points, int count) {
    Primitive p;
    p.kind = Kind::Polyline;
    p.colour = pen_;
    p.style = style_;
    p.width = penWidth_;
    // The points are copied, so the caller may reuse its buffer; a count of 0 records a polyline
    // without points.
    p.points.assign(points, points + count);
    drawn.push_back(p);
}

void RecordingCanvas::ellipse(int left, int top, int right, int bottom) {
    Primitive p;
    p.kind = Kind::Ellipse;
    p.colour = pen_;
    p.style = style_;
    p.width = penWidth_;
    p.fill = fill_;
    p.points = {{left, top}, {right, bottom}};
    drawn.push_back(p);
}

TextSize RecordingCanvas::textExtent(std::string_view text) {
    const int cw = charWidth ? charWidth : static_cast<int>(std::lround(fontSize_ * 0.6f));
    const int ch = charHeight ? charHeight : static_cast<int>(std::lround(fontSize_ * 1.2f));
    return {cw * static_cast<int>(text.size()), ch};
}

void RecordingCanvas::text(DevicePoint at, std::string_view text, int alignH, int alignV) {
    Primitive p;
    p.kind = Kind::Text;
    p.colour = textColour_;
    p.points = {at};
    p.text = std::string(text);
    p.alignH = alignH;
    p.alignV = alignV;
    p.direction = direction_;
    p.fontSize = fontSize_;
    drawn.push_back(p);
}

std::vector<Primitive> RecordingCanvas::all(Kind kind) const {
    std::vector<Primitive> out;
    for (const auto& p : drawn) {
        if (p.kind == kind) out.push_back(p);
    }
    return out;
}

std::vector<Primitive> RecordingCanvas::texts(std::string_view text) const {
    std::vector<Primitive> out;
    for (const auto& p : drawn) {
        // The whole string must match, not a part of it, and repeated texts are all returned.
        if (p.kind == Kind::Text && p.text == text) out.push_back(p);
    }
    return out;
}

}  // namespace mv::test

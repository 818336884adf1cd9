/*
 * Sends each drawing call straight to the raster canvas and, from the pen, fill and font settings
 * to the shapes and texts, also records it in a list that starts afresh at each clear. Presenting
 * publishes the raster image together with a copy of that list, its background and its size under
 * one lock, then runs the callback. A redraw at another size copies the published state under the
 * same lock and replays it into a canvas of its own, so it never touches the list still being
 * drawn.
 */
#include "app/gui/live_canvas.h"

namespace mv {

void LiveCanvas::clear(Rgb colour, int width, int height) {
    raster_.clear(colour, width, height);
    background_ = colour;
    // A width or height of zero or less leaves the previous size in place, since the replay
    // divides by it.
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
    // Pens, fills and fonts go too, so a replay knows only those set after this clear.
    drawn_.clear();
    dirty_ = true;
}

void LiveCanvas::setPen(Rgb colour, int style, int width) {
    raster_.setPen(colour, style, width);
    keep(Primitive(Primitive::Kind::pen, colour, style, width));
}

void LiveCanvas::setFill(Rgb colour) {
    raster_.setFill(colour);
    keep(Primitive(Primitive::Kind::fill, colour));
}

void LiveCanvas::setFont(Rgb colour, int direction, float pixelSize) {
    raster_.setFont(colour, direction, pixelSize);
    Primitive p(Primitive::Kind::font, colour, direction);
    p.size = pixelSize;
    keep(std::move(p));
}

void LiveCanvas::line(DevicePoint from, DevicePoint to) {
    raster_.line(from, to);
    keep(Primitive(Primitive::Kind::line, {}, from.x, from.y, to.x, to.y));
}

void LiveCanvas::polyline(const DevicePoint* points, int count) {
    raster_.polyline(points, count);
    // Fewer than two points make no line, so nothing is kept and the canvas does not become dirty.
    if (count < 2) return;
    Primitive p(Primitive::Kind::polyline);
    p.points.assign(points, points + count);
    keep(std::move(p));
}

void LiveCanvas::ellipse(int left, int top, int right, int bottom) {
    raster_.ellipse(left, top, right, bottom);
    keep(Primitive(Primitive::Kind::ellipse, {}, left, top, right, bottom));
}

void LiveCanvas::text(DevicePoint at, std::string_view text, int alignH, int alignV) {
    raster_.text(at, text, alignH, alignV);
    Primitive p(Primitive::Kind::text, {}, at.x, at.y, alignH, alignV);
    p.text = std::string(text);
    keep(std::move(p));
}

void LiveCanvas::present() {
    if (!dirty_) return;
    dirty_ = false;
    {
        // Image, list, size and count change under one lock, so a reader never pairs the image of
        // one present with the list of another.
        std::lock_guard<std::mutex> lock(shownMutex_);
        raster_.present();
        shownPrimitives_ = drawn_;
        shownBackground_ = background_;
        shownWidth_ = width_;
        shownHeight_ = height_;
        ++presents_;
    }
    // Called after the lock is released: a callback that read the shown state would otherwise lock
    // the same mutex twice.
    if (presented_) presented_();
}

long LiveCanvas::presents() const {
    std::lock_guard<std::mutex> lock(shownMutex_);
    return presents_;
}

QImage LiveCanvas::redrawn(int width, int height, long* presents) const {
    std::vector<Primitive> primitives;
    Rgb background;
    int fromWidth = 0, fromHeight = 0;
    {
        std::lock_guard<std::mutex> lock(shownMutex_);
        // Taken with the list, so the count belongs to the state copied here; it is set even when
        // a null image is returned.
        if (presents) *presents = presents_;
        if (presents_ == 0 || shownWidth_ <= 0 || shownHeight_ <= 0) return {};
        primitives = shownPrimitives_;
        background = shownBackground_;
        fromWidth = shownWidth_;
        fromHeight = shownHeight_;
    }
    const double sx = static_cast<double>(width) / fromWidth;
    const double sy = static_cast<double>(height) / fromHeight;
    const auto at = [&](int x, int y) {
        // Rounds to the nearest pixel: from width 700 to 1050, sx is 1.5 and x = 101 gives 151.5 +
        // 0.5, so 152.
        return DevicePoint{static_cast<int>(x * sx + 0.5), static_cast<int>(y * sy + 0.5)};
    };
    RasterCanvas out(width, height);
    out.clear(background, width, height);
    std::vector<DevicePoint> scaled;
    // The order matters: each pen, fill or font applies to the shapes after it.
    for (const Primitive& p : primitives) {
        switch (p.kind) {
            case Primitive::Kind::pen:
                out.setPen(p.colour, p.a, p.b);
                break;
            case Primitive::Kind::fill:
                out.setFill(p.colour);
                break;
            case Primitive::Kind::font:
                out.setFont(p.colour, p.a, p.size);
                break;
            case Primitive::Kind::line:
                out.line(at(p.a, p.b), at(p.c, p.d));
                break;
            case Primitive::Kind::polyline:
                scaled.clear();
                for (const DevicePoint& q : p.points) scaled.push_back(at(q.x, q.y));
                out.polyline(scaled.data(), static_cast<int>(scaled.size()));
                break;
            case Primitive::Kind::ellipse: {
                const DevicePoint a = at(p.a, p.b), b = at(p.c, p.d);
                out.ellipse(a.x, a.y, b.x, b.y);
                break;
            }
            case Primitive::Kind::text:
                // For a text, c and d hold the alignments, not a point, so they are not scaled.
                out.text(at(p.a, p.b), p.text, p.c, p.d);
                break;
        }
    }
    out.present();
    // The deep copy owns its pixels and does not depend on the local canvas, which ends here.
    return out.snapshot().copy();
}

}  // namespace mv

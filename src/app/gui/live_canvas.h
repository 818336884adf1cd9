// The live display's drawing surface: the raster canvas the worker draws each frame into, which
// also asks the window to repaint whenever a finished state (a frame, a label, a reviewed event)
// is presented. It keeps what was drawn since the frame's clear as a list of primitives, so that
// the presented state can be drawn again at another size (the window resized while a frame waits
// for review) without the worker.
#pragma once

#include <QImage>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/raster_canvas.h"

namespace mv {

struct LiveCanvas final : Canvas {
    // `presented` runs on the drawing thread after each present; it must only post work.
    LiveCanvas(int width, int height, std::function<void()> presented)
        : raster_(width, height), presented_(std::move(presented)) {}

    void clear(Rgb colour, int width, int height) override;
    void setPen(Rgb colour, int style, int width) override;
    void setFill(Rgb colour) override;
    void setFont(Rgb colour, int direction, float pixelSize) override;
    void line(DevicePoint from, DevicePoint to) override;
    void polyline(const DevicePoint* points, int count) override;
    void ellipse(int left, int top, int right, int bottom) override;
    TextSize textExtent(std::string_view text) override { return raster_.textExtent(text); }
    void text(DevicePoint at, std::string_view text, int alignH, int alignV) override;
    void present() override;

    // Calls `use` with the image as of the last present; any thread. The presented image is
    // shared with the canvas and is let go before the lock is, so that the drawing thread never
    // releases an image the window thread still reads.
    template <typename Use>
    void withShown(Use&& use) const {
        std::lock_guard<std::mutex> lock(shownMutex_);
        QImage shown = raster_.snapshot();
        use(static_cast<const QImage&>(shown));
    }
    // A copy of the image as of the last present, of its own; any thread.
    QImage snapshot() const {
        QImage copy;
        withShown([&](const QImage& shown) { copy = shown.copy(); });
        return copy;
    }
    // The state as of the last present drawn again into a new image of width x height: every
    // position scaled from the size it was drawn at, pens and text sizes kept. Null before the
    // first present. Any thread; `presents` (when given) receives the count of presents so far,
    // which tells whether a newer state has been presented since.
    QImage redrawn(int width, int height, long* presents = nullptr) const;
    long presents() const;

  private:
    struct Primitive {
        enum class Kind { pen, fill, font, line, polyline, ellipse, text };
        Primitive(Kind k, Rgb rgb = {}, int a0 = 0, int b0 = 0, int c0 = 0, int d0 = 0)
            : kind(k), colour(rgb), a(a0), b(b0), c(c0), d(d0) {}
        Kind kind;
        Rgb colour;
        int a = 0, b = 0, c = 0, d = 0;  // style/width, direction, the points of line/ellipse
        float size = 0.0f;
        std::vector<DevicePoint> points;
        std::string text;
    };
    void keep(Primitive p) {
        drawn_.push_back(std::move(p));
        dirty_ = true;
    }

    RasterCanvas raster_;
    std::function<void()> presented_;
    // What was drawn since the last clear (drawing thread only), and its copy as presented.
    Rgb background_;
    int width_ = 0, height_ = 0;
    std::vector<Primitive> drawn_;
    // Something was drawn since the last present: a present without it (a frame without events,
    // presented bare and then again with its marks) copies and repaints nothing.
    bool dirty_ = true;
    mutable std::mutex shownMutex_;
    std::vector<Primitive> shownPrimitives_;
    Rgb shownBackground_;
    int shownWidth_ = 0, shownHeight_ = 0;
    long presents_ = 0;
};

}  // namespace mv

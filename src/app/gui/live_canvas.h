// The live display's drawing surface: the raster canvas the worker draws each frame into, which
// also asks the window to repaint whenever a finished state (a frame, a label, a reviewed event)
// is presented.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>

#include "platform/qt/raster_canvas.h"

namespace mv {

struct LiveCanvas final : Canvas {
    // `presented` runs on the drawing thread after each present; it must only post work.
    LiveCanvas(int width, int height, std::function<void()> presented)
        : raster_(width, height), presented_(std::move(presented)) {}

    void clear(Rgb colour, int width, int height) override { raster_.clear(colour, width, height); }
    void setPen(Rgb colour, int style, int width) override { raster_.setPen(colour, style, width); }
    void setFill(Rgb colour) override { raster_.setFill(colour); }
    void setFont(Rgb colour, int direction, float pixelSize) override {
        raster_.setFont(colour, direction, pixelSize);
    }
    void line(DevicePoint from, DevicePoint to) override { raster_.line(from, to); }
    void polyline(const DevicePoint* points, int count) override {
        raster_.polyline(points, count);
    }
    void ellipse(int left, int top, int right, int bottom) override {
        raster_.ellipse(left, top, right, bottom);
    }
    TextSize textExtent(std::string_view text) override { return raster_.textExtent(text); }
    void text(DevicePoint at, std::string_view text, int alignH, int alignV) override {
        raster_.text(at, text, alignH, alignV);
    }
    void present() override {
        {
            std::lock_guard<std::mutex> lock(shownMutex_);
            raster_.present();
        }
        if (presented_) presented_();
    }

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

  private:
    RasterCanvas raster_;
    std::function<void()> presented_;
    mutable std::mutex shownMutex_;
};

}  // namespace mv

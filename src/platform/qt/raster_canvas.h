// The canvas as a Qt image: what the plot code draws lands in an RGB image of the client size,
// which the GUI shows and the console saves as PNG. QtGui only; works without a display (the
// offscreen platform) as long as a font is installed (fonts-dejavu-core).
//
// Threads: the drawing calls (everything of the Canvas interface but `present`) come from one
// thread at a time, the worker during a run; they touch only the image being drawn. `present`
// copies that image, under a mutex, to the shown image; `snapshot` and `savePng` read the shown
// image under the same mutex and may be called from any thread, so the GUI never sees a half-drawn
// primitive, only states between frames and labels. The copy costs one image (3.8 MB at
// 1200 x 800) per present.
#pragma once

#include <QImage>
#include <mutex>
#include <string>

#include "platform/qt/painter_canvas.h"

namespace mv {

// Fonts need a QGuiApplication: the program creates it (in its main) before the first canvas.
struct RasterCanvas final : PainterCanvas {
    // An image of width x height pixels (at least 1 x 1), filled white.
    RasterCanvas(int width, int height);
    ~RasterCanvas() override;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // Sizes of 0 or less keep the image's current size.
    void clear(Rgb colour, int width, int height) override;
    // Width 0 is the one-pixel cosmetic line.
    void setPen(Rgb colour, int style, int width) override;
    void present() override;

    // The image as of the last present (a shared, read-only copy); any thread.
    QImage snapshot() const;
    // Writes the snapshot as a PNG file; any thread. False when it cannot be written.
    bool savePng(const std::string& path) const;
    // The same under a temporary name, renamed into place when complete
    // (platform/atomic_file.h): `path` holds either the whole picture or what it held before.
    // False, with `reason` set when given, when it could not be written.
    bool writePng(const std::string& path, std::string* reason = nullptr) const;

  private:
    void beginPainting();

    QImage image_;

    mutable std::mutex shownMutex_;
    QImage shown_;
};

}  // namespace mv

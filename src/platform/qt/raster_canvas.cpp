/*
 * Drawing goes to image_ through a painter that stays open between calls, and present() hands a
 * finished copy to shown_, from which the snapshot and both PNG writers read.
 */
#include "platform/qt/raster_canvas.h"

#include <QBuffer>
#include <algorithm>

#include "platform/atomic_file.h"

namespace mv {

RasterCanvas::RasterCanvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image_.fill(Qt::white);
    beginPainting();
    shown_ = image_.copy();
}

RasterCanvas::~RasterCanvas() {
    // painter_ belongs to the base class and is destroyed after image_, so it has to let go of the
    // image here.
    painter_.end();
}

void RasterCanvas::beginPainting() {
    startPainting(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // begin() drops the brush as well, and startPainting restores just pen and font.
    painter_.setBrush(fill_);
}

void RasterCanvas::clear(Rgb colour, int width, int height) {
    if (width > 0 && height > 0 && (width != image_.width() || height != image_.height())) {
        // The painter must leave the old image before it is replaced. The new pixels are
        // uninitialised until the fill below.
        painter_.end();
        image_ = QImage(width, height, QImage::Format_RGB32);
        beginPainting();
    }
    textBackground_ = qcolour(colour);
    painter_.fillRect(image_.rect(), textBackground_);
}

void RasterCanvas::setPen(Rgb colour, int style, int width) {
    applyPen(colour, style, std::max(width, 0));
}

void RasterCanvas::present() {
    // The slow deep copy is made before the lock is taken, so readers wait for no more than a
    // swap.
    QImage copy = image_.copy();
    std::lock_guard<std::mutex> lock(shownMutex_);
    shown_.swap(copy);
}

QImage RasterCanvas::snapshot() const {
    std::lock_guard<std::mutex> lock(shownMutex_);
    return shown_;
}

bool RasterCanvas::savePng(const std::string& path) const {
    return snapshot().save(QString::fromStdString(path), "PNG");
}

bool RasterCanvas::writePng(const std::string& path, std::string* reason) const {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!snapshot().save(&buffer, "PNG")) {
            if (reason) *reason = "the picture could not be encoded";
            return false;
        }
    }
    return writeWholeFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())),
                          reason);
}

}  // namespace mv

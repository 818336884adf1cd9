/*
 * Drawing commands collect as SVG in bytes_ from construction until finish(), which closes the
 * document and writes it out; a second finish() returns false.
 */
#include "platform/qt/svg/svg_canvas.h"

#include <algorithm>

#include "platform/atomic_file.h"

namespace mv {

SvgCanvas::SvgCanvas(const std::string& path, int width, int height, const std::string& title)
    : path_(path), width_(std::max(width, 1)), height_(std::max(height, 1)) {
    bytes_.open(QIODevice::WriteOnly);
    generator_.setOutputDevice(&bytes_);
    generator_.setSize(QSize(width_, height_));
    generator_.setViewBox(QRect(0, 0, width_, height_));
    generator_.setTitle(QString::fromStdString(title));
    startPainting(&generator_);
}

SvgCanvas::~SvgCanvas() {
    // painter_ outlives generator_ and bytes_, so an unfinished drawing is ended here, while both
    // still exist. No file is written then.
    if (painter_.isActive()) painter_.end();
}

bool SvgCanvas::finish(std::string* reason) {
    // The buffer holds the complete document once end() has run, so its data is looked at last.
    if (!painter_.isActive() || !painter_.end() || bytes_.data().isEmpty()) {
        if (reason) *reason = "the drawing could not be made";
        return false;
    }
    const QByteArray& data = bytes_.data();
    return writeWholeFile(
        path_, std::string_view(data.constData(), static_cast<size_t>(data.size())), reason);
}

void SvgCanvas::clear(Rgb colour, int, int) {
    textBackground_ = qcolour(colour);
    // Earlier drawing stays in the document, covered by this rectangle.
    painter_.fillRect(QRect(0, 0, width_, height_), textBackground_);
}

void SvgCanvas::setPen(Rgb colour, int style, int width) {
    // A width of 0 in SVG would be no line at all.
    applyPen(colour, style, std::max(width, 1));
}

}  // namespace mv

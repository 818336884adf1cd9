#include "platform/qt/svg/svg_canvas.h"

#include <QFileInfo>
#include <algorithm>

namespace mv {

SvgCanvas::SvgCanvas(const std::string& path, int width, int height, const std::string& title)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    generator_.setFileName(QString::fromStdString(path));
    generator_.setSize(QSize(width_, height_));
    generator_.setViewBox(QRect(0, 0, width_, height_));
    generator_.setTitle(QString::fromStdString(title));
    startPainting(&generator_);
}

SvgCanvas::~SvgCanvas() {
    if (painter_.isActive()) painter_.end();
}

bool SvgCanvas::finish() {
    if (!painter_.isActive()) return false;
    return painter_.end() && QFileInfo(generator_.fileName()).size() > 0;
}

void SvgCanvas::clear(Rgb colour, int, int) {
    textBackground_ = qcolour(colour);
    painter_.fillRect(QRect(0, 0, width_, height_), textBackground_);
}

void SvgCanvas::setPen(Rgb colour, int style, int width) {
    // A width of 0 in SVG would be no line at all.
    applyPen(colour, style, std::max(width, 1));
}

}  // namespace mv

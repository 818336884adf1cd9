#include "platform/qt/svg/svg_canvas.h"

#include <QFileInfo>
#include <QPolygon>
#include <QStringDecoder>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>


namespace mv {

namespace {

QColor qcolour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// UTF-8 when the bytes are valid UTF-8, else Latin-1, as on the raster canvas.
QString decodeText(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (utf8.hasError())
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return s;
}

}  // namespace

SvgCanvas::SvgCanvas(const std::string& path, int width, int height, const std::string& title)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    generator_.setFileName(QString::fromStdString(path));
    generator_.setSize(QSize(width_, height_));
    generator_.setViewBox(QRect(0, 0, width_, height_));
    generator_.setTitle(QString::fromStdString(title));
    linePen_ = QPen(QColor(Qt::black), 0);
    textPen_ = QPen(QColor(Qt::black));
    font_.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arial")});
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(12);
    metrics_.emplace(font_);
    painter_.begin(&generator_);
    painter_.setPen(linePen_);
    painter_.setFont(font_);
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
    // Width 0 is the raster canvas's one-pixel line.
    linePen_ = QPen(qcolour(colour), std::max(width, 1));
    if (style == 1) linePen_.setDashPattern({9.0, 3.0});
    linePen_.setCapStyle(Qt::FlatCap);
    painter_.setPen(linePen_);
}

void SvgCanvas::setFill(Rgb colour) {
    painter_.setBrush(qcolour(colour));
}

void SvgCanvas::setFont(Rgb colour, int direction, float pixelSize) {
    textPen_ = QPen(qcolour(colour));
    direction_ = direction;
    const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
    if (px != font_.pixelSize()) {
        font_.setPixelSize(px);
        painter_.setFont(font_);
        metrics_.emplace(font_);
    }
}

void SvgCanvas::line(DevicePoint from, DevicePoint to) {
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void SvgCanvas::polyline(const DevicePoint* points, int count) {
    if (count < 2) return;
    std::vector<QPoint> q(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) q[static_cast<size_t>(i)] = QPoint(points[i].x, points[i].y);
    painter_.drawPolyline(q.data(), count);
}

void SvgCanvas::ellipse(int left, int top, int right, int bottom) {
    painter_.drawEllipse(QRect(left, top, right - left, bottom - top));
}

TextSize SvgCanvas::textExtent(std::string_view text) {
    return {metrics_->horizontalAdvance(decodeText(text)), metrics_->height()};
}

void SvgCanvas::text(DevicePoint at, std::string_view text, int alignH, int alignV) {
    const QString s = decodeText(text);
    const int w = metrics_->horizontalAdvance(s), h = metrics_->height();
    const int left = alignH == 1 ? -w / 2 : (alignH == 2 ? -w : 0);
    const int top = alignV == 2 ? 0 : -h;
    QTransform at0;
    at0.translate(at.x, at.y);
    at0.rotate(-90.0 * direction_);
    painter_.setTransform(at0);
    painter_.fillRect(left, top, w, h, textBackground_);
    painter_.setPen(textPen_);
    painter_.drawText(left, top + metrics_->ascent(), s);
    painter_.resetTransform();
    painter_.setPen(linePen_);
}

}  // namespace mv

/*
 * Keeps pens, font and metrics as members and plays them onto one QPainter. A derived canvas calls
 * startPainting before the first drawing call, since begin() resets the painter's own pen and
 * font. Shapes take whatever pen the painter holds, so text() swaps in its own and puts linePen_
 * back when done.
 */
#include "platform/qt/painter_canvas.h"

#include <QStringDecoder>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (unit texts copied from ABF headers).
QString decodeText(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts when its result becomes a QString, so hasError() must be asked after
    // this line. Stateless makes a sequence cut off at the end count as an error too.
    QString s = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (utf8.hasError())
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return s;
}

}  // namespace

QColor qcolour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

PainterCanvas::PainterCanvas() {
    linePen_ = QPen(QColor(Qt::black), 0);
    textPen_ = QPen(QColor(Qt::black));
    font_.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arial")});
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(12);
    metrics_.emplace(font_);
}

void PainterCanvas::startPainting(QPaintDevice* device) {
    painter_.begin(device);
    painter_.setPen(linePen_);
    painter_.setFont(font_);
}

void PainterCanvas::applyPen(Rgb colour, int style, int width) {
    linePen_ = QPen(qcolour(colour), width);
    // Dash lengths count in pen widths: at width 2 the dashes are 18 pixels long and the gaps 6.
    if (style == 1) linePen_.setDashPattern({9.0, 3.0});
    linePen_.setCapStyle(Qt::FlatCap);
    painter_.setPen(linePen_);
}

void PainterCanvas::setFill(Rgb colour) {
    fill_ = qcolour(colour);
    painter_.setBrush(fill_);
}

void PainterCanvas::setFont(Rgb colour, int direction, float pixelSize) {
    textPen_ = QPen(qcolour(colour));
    direction_ = direction;
    const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
    // QFontMetrics describes the font as it was at construction; without new metrics, text boxes
    // would keep the old size.
    if (px != font_.pixelSize()) {
        font_.setPixelSize(px);
        painter_.setFont(font_);
        metrics_.emplace(font_);
    }
}

void PainterCanvas::line(DevicePoint from, DevicePoint to) {
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void PainterCanvas::polyline(const DevicePoint* points, int count) {
    if (count < 2) return;
    polygon_.resize(count);
    QPoint* out = polygon_.data();
    for (int i = 0; i < count; ++i) out[i] = QPoint(points[i].x, points[i].y);
    painter_.drawPolyline(out, count);
}

void PainterCanvas::ellipse(int left, int top, int right, int bottom) {
    painter_.drawEllipse(QRect(left, top, right - left, bottom - top));
}

TextSize PainterCanvas::textExtent(std::string_view text) {
    return {metrics_->horizontalAdvance(decodeText(text)), metrics_->height()};
}

void PainterCanvas::text(DevicePoint at, std::string_view text, int alignH, int alignV) {
    const QString s = decodeText(text);
    const int w = metrics_->horizontalAdvance(s), h = metrics_->height();
    // Offsets of the text box from the anchor, in turned coordinates: a text 40 wide starts at -20
    // when centred and at -40 when right-aligned. With alignV 2 the box hangs below the anchor,
    // otherwise it stands on it.
    const int left = alignH == 1 ? -w / 2 : (alignH == 2 ? -w : 0);
    const int top = alignV == 2 ? 0 : -h;
    QTransform at0;
    // Translating first makes the text turn about its anchor; direction 1 reads upwards.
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

// What the Qt canvases share: lines, fills, ellipses and text drawn with one QPainter on the
// device the derived canvas owns (an image, an SVG generator), with the same pens, font and text
// placement, so that a picture drawn on either looks the same. The derived canvas begins
// `painter_` on its device (startPainting) and sets the pen (its own rule for width 0).
//
// Threads: one drawing thread at a time, as the Canvas interface says.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <optional>
#include <string_view>

#include "platform/canvas.h"

namespace mv {

QColor qcolour(Rgb c);

struct PainterCanvas : Canvas {
    void setFill(Rgb colour) override;
    void setFont(Rgb colour, int direction, float pixelSize) override;
    void line(DevicePoint from, DevicePoint to) override;
    void polyline(const DevicePoint* points, int count) override;
    void ellipse(int left, int top, int right, int bottom) override;
    TextSize textExtent(std::string_view text) override;
    void text(DevicePoint at, std::string_view text, int alignH, int alignV) override;

  protected:
    // Black pens, 12-pixel sans-serif font; the painter not yet begun.
    PainterCanvas();
    // Begins the painter on `device` with the current pen and font.
    void startPainting(QPaintDevice* device);
    // A solid (style 0) or dashed (style 1) pen of `width` pixels, flat caps.
    void applyPen(Rgb colour, int style, int width);

    QPainter painter_;
    QPen linePen_;
    QPen textPen_;
    QColor fill_{Qt::white};
    QColor textBackground_{Qt::white};
    QFont font_;
    std::optional<QFontMetrics> metrics_;
    int direction_ = 0;
    QPolygon polygon_;  // scratch of polyline, reused
};

}  // namespace mv

// The canvas as an SVG file (Qt's SVG generator): what the plot code draws becomes vector
// drawing commands, text stays text. Same pen, fill, font and text placement as the raster
// canvas, so a picture drawn on both looks the same. QtGui and QtSvg only; needs the program's
// QGuiApplication for the fonts.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <memory>
#include <optional>
#include <string>

#include "platform/canvas.h"

namespace mv {

struct SvgCanvas final : Canvas {
    // A drawing of width x height pixels, written to `path` by finish().
    SvgCanvas(const std::string& path, int width, int height, const std::string& title);
    ~SvgCanvas() override;
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;

    // The size is fixed at construction; clear only fills.
    void clear(Rgb colour, int width, int height) override;
    void setPen(Rgb colour, int style, int width) override;
    void setFill(Rgb colour) override;
    void setFont(Rgb colour, int direction, float pixelSize) override;
    void line(DevicePoint from, DevicePoint to) override;
    void polyline(const DevicePoint* points, int count) override;
    void ellipse(int left, int top, int right, int bottom) override;
    TextSize textExtent(std::string_view text) override;
    void text(DevicePoint at, std::string_view text, int alignH, int alignV) override;

    // Ends the drawing and writes the file. False when it could not be written.
    bool finish();

  private:
    QSvgGenerator generator_;
    QPainter painter_;
    QPen linePen_;
    QPen textPen_;
    QColor textBackground_{Qt::white};
    QFont font_;
    std::optional<QFontMetrics> metrics_;
    int direction_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace mv

// The canvas as an SVG file (Qt's SVG generator): what the plot code draws becomes vector
// drawing commands, text stays text. Same pen, fill, font and text placement as the raster
// canvas, so a picture drawn on both looks the same. QtGui and QtSvg only; needs the program's
// QGuiApplication for the fonts.
#pragma once

#include <QBuffer>
#include <QSvgGenerator>
#include <string>

#include "platform/qt/painter_canvas.h"

namespace mv {

struct SvgCanvas final : PainterCanvas {
    // A drawing of width x height pixels, kept in memory and written to `path` by finish().
    SvgCanvas(const std::string& path, int width, int height, const std::string& title);
    ~SvgCanvas() override;
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;

    // The size is fixed at construction; clear only fills.
    void clear(Rgb colour, int width, int height) override;
    // Width 0 is drawn one pixel wide, as on the raster canvas.
    void setPen(Rgb colour, int style, int width) override;

    // Ends the drawing and writes the file under a temporary name, renamed into place when
    // complete (platform/atomic_file.h). False, with `reason` set when given, when it could not
    // be written; the path then keeps what it held.
    bool finish(std::string* reason = nullptr);

  private:
    std::string path_;
    QBuffer bytes_;
    QSvgGenerator generator_;
    int width_ = 0, height_ = 0;
};

}  // namespace mv

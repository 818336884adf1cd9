// Palette, plot area and the attribute setters of the plot context.
#include <cmath>

#include "plot/plot_context.h"

namespace mv {

namespace {

constexpr Rgb kPalette[kPaletteSize] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {153, 102, 41},  {204, 204, 204},
    {128, 128, 128}, {204, 204, 255}, {204, 255, 204}, {204, 255, 255},
    {255, 204, 204}, {255, 204, 255}, {255, 255, 0},   {255, 255, 255},
};

}  // namespace

Rgb colourOf(int index) {
    // The inner remainder can be negative in C++, so adding the palette size and reducing again
    // brings each index into 0..15: -1 becomes -1 + 16 = 15, and 20 becomes 4.
    return kPalette[((index % kPaletteSize) + kPaletteSize) % kPaletteSize];
}

void attachCanvas(PlotContext& plot, Canvas* canvas) {
    plot.canvas = canvas;
    // The new canvas has not been given this context's attributes, so all three are marked;
    // otherwise the first primitive would draw with whatever the canvas holds.
    plot.penDirty = plot.brushDirty = plot.fontDirty = 1;
}

void setClientSize(PlotContext& plot, int width, int height) {
    plot.clientWidth.store(width, std::memory_order_relaxed);
    plot.clientHeight.store(height, std::memory_order_relaxed);
}

void layoutPlot(PlotContext& plot) {
    plot.viewLeft = 0.15f;
    plot.viewRight = 0.98f;
    plot.viewBottom = 0.0f;
    plot.viewTop = 0.96f;
}

void setColour(PlotContext& plot, int index) {
    plot.colourIndex = index;
    // One index colours lines, text and fills alike, which is why all three flags are set below.
    plot.penRgb = plot.textRgb = plot.fillRgb = colourOf(index);
    plot.penDirty = plot.brushDirty = plot.fontDirty = 1;
}

void setLineStyle(PlotContext& plot, int style, int width) {
    plot.penStyle = style;
    plot.penWidth = width;
    plot.penDirty = 1;
}

// No dirty flag here: the alignment travels with each text call instead of being canvas state.
void setTextAlign(PlotContext& plot, int horizontal, int vertical) {
    plot.alignH = horizontal;
    plot.alignV = vertical;
}

void setTextStyle(PlotContext& plot, int direction) {
    plot.textDirection = direction;
    // This overwrites an earlier setFontSize, so a fixed size has to be set after the direction. A
    // 1200 x 800 client has a diagonal of about 1442, giving size 22.2.
    if (plot.textScaling == 1) {
        const double w = plot.clientWidth.load(std::memory_order_relaxed);
        const double h = plot.clientHeight.load(std::memory_order_relaxed);
        plot.fontSize = static_cast<float>(std::sqrt(w * w + h * h) / 65.0);
    }
    plot.fontDirty = 1;
}

void setFontSize(PlotContext& plot, float size) {
    plot.fontSize = size;
    plot.fontDirty = 1;
}

}  // namespace mv

// Drawing primitives of the plot context: they map data values, round to device pixels, re-send
// dirty pen, fill and font, and pass the result to the canvas.
#include <string_view>

#include "plot/plot_context.h"

namespace mv {

namespace {

// Far enough outside any surface to keep the direction of a clipped line, near enough for the
// canvas's integer rasteriser; NaN lands on the low limit.
constexpr float kDeviceLimit = 4.0e6f;

float clampDevice(float v) {
    // Written as a negated comparison because comparisons with NaN are false: a plain v <
    // -kDeviceLimit would let NaN through to the integer cast, where the result is undefined.
    if (!(v >= -kDeviceLimit)) return -kDeviceLimit;
    if (v > kDeviceLimit) return kDeviceLimit;
    return v;
}

int roundDevice(float v) {
    // Clamping comes before the cast, since converting a float outside the int range is undefined.
    // On the surface, 12.4 gives 12 and 12.5 gives 13.
    return static_cast<int>(clampDevice(v) + 0.5f);
}

int truncDevice(float v) {
    return static_cast<int>(clampDevice(v));
}

DevicePoint mapped(const PlotContext& plot, float x, float y) {
    return {roundDevice(deviceX(plot, x)), roundDevice(deviceY(plot, y))};
}

void sendPen(PlotContext& plot) {
    // The caller must have checked the canvas for null. Clearing the flag afterwards means a run
    // of lines with one pen sends it once.
    if (plot.penDirty) {
        plot.canvas->setPen(plot.penRgb, plot.penStyle, plot.penWidth);
        plot.penDirty = 0;
    }
}

void sendFill(PlotContext& plot) {
    if (plot.brushDirty) {
        plot.canvas->setFill(plot.fillRgb);
        plot.brushDirty = 0;
    }
}

void sendFont(PlotContext& plot) {
    if (plot.fontDirty) {
        plot.canvas->setFont(plot.textRgb, plot.textDirection, plot.fontSize * kTextPixelsPerSize);
        plot.fontDirty = 0;
    }
}

}  // namespace

TextSize textExtent(PlotContext& plot, std::string_view text) {
    if (!plot.canvas) return {};
    // The font goes first, because the extent depends on the size and direction the canvas
    // currently has.
    sendFont(plot);
    return plot.canvas->textExtent(text);
}

void textAtDevice(PlotContext& plot, float x, float y, std::string_view text) {
    if (!plot.canvas) return;
    sendFont(plot);
    DevicePoint at{truncDevice(x), truncDevice(y)};
    // The shift is made here from the measured extent, after the font was sent: a text 17 pixels
    // high moves down by 17 / 2 = 8. Direction 3 gets no shift.
    if (plot.alignV == 1) {
        const TextSize size = plot.canvas->textExtent(text);
        if (plot.textDirection == 0) at.y += size.height / 2;
        if (plot.textDirection == 1) at.x += size.width / 3;
    }
    plot.canvas->text(at, text, plot.alignH, plot.alignV);
}

void textAtData(PlotContext& plot, float x, float y, std::string_view text) {
    textAtDevice(plot, deviceX(plot, x), deviceY(plot, y), text);
}

void lineDevice(PlotContext& plot, float x0, float y0, float x1, float y1) {
    if (!plot.canvas) return;
    sendPen(plot);
    plot.canvas->line({roundDevice(x0), roundDevice(y0)}, {roundDevice(x1), roundDevice(y1)});
}

void lineData(PlotContext& plot, float x0, float y0, float x1, float y1) {
    if (!plot.canvas) return;
    sendPen(plot);
    plot.canvas->line(mapped(plot, x0, y0), mapped(plot, x1, y1));
}

void moveToData(PlotContext& plot, float x, float y) {
    // The point is stored already rounded and needs no canvas, so the next segment starts on
    // exactly this pixel.
    plot.pathAt = mapped(plot, x, y);
}

void lineToData(PlotContext& plot, float x, float y) {
    const DevicePoint to = mapped(plot, x, y);
    if (plot.canvas) {
        sendPen(plot);
        plot.canvas->line(plot.pathAt, to);
    }
    // Advancing the path even without a canvas keeps successive calls connected, each segment
    // starting where the last one ended.
    plot.pathAt = to;
}

void polylineData(PlotContext& plot, const double* xs, const float* ys, int count) {
    // Rejecting empty input here also protects the back() call below, which needs at least one
    // point.
    if (!plot.canvas || count < 1) return;
    sendPen(plot);
    plot.scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        plot.scratch[static_cast<size_t>(i)] = mapped(plot, static_cast<float>(xs[i]), ys[i]);
    plot.canvas->polyline(plot.scratch.data(), count);
    // A lineToData after the polyline therefore continues from its last point.
    plot.pathAt = plot.scratch.back();
}

void circleAtData(PlotContext& plot, float x, float y, int radius) {
    if (!plot.canvas) return;
    sendPen(plot);
    sendFill(plot);
    const DevicePoint c = mapped(plot, x, y);
    // The canvas takes the bounding box: radius 3 around (100, 50) spans (97, 47) to (103, 53).
    plot.canvas->ellipse(c.x - radius, c.y - radius, c.x + radius, c.y + radius);
}

void clearPlot(PlotContext& plot) {
    if (!plot.canvas) return;
    // The background colour is looked up directly, so clearing leaves the current pen, text and
    // fill colours untouched.
    plot.canvas->clear(colourOf(plot.backgroundColour),
                       plot.clientWidth.load(std::memory_order_relaxed),
                       plot.clientHeight.load(std::memory_order_relaxed));
}

}  // namespace mv

// Axes with automatic 1-2-5 ticks: the tick step and the widened range, the display factor that
// shows large or small ranges in thousands or thousandths, the rewritten title, the mapping of the
// plot context, and the drawing of line, ticks, labels and title.
#pragma once

#include <string>
#include <string_view>

#include "plot/plot_context.h"

namespace mv {

// The ticks of one axis: min, min + step, ... up to max (plus a tenth of a step for rounding).
struct AxisScale {
    float min = -1.0f, max = 1.0f;
    float step = 0.5f;    // 1, 2 or 5 times a power of ten
    float factor = 1.0f;  // tick values are shown multiplied by this power of 1000
    int exponent = 0;     // factor = 10^-exponent
    int decimals = 0;     // of the tick labels
    int labelWidth = 4;   // printf field width of the tick labels (trimmed afterwards)
};

// Tick step and widened range for the data range min..max with at most nMax ticks intervals.
// A flat range becomes -1..1 (at 0) or 0.9 .. 1.1 times the value; the limits are swapped when
// reversed. Limits that are not finite, or whose span is beyond 1e30 or below 1e-30, give -1..1.
// Cost: a few dozen digit conversions at most.
AxisScale scaleAxis(float min, float max, int nMax);

// The title for values shown multiplied by scale.factor: the unit in parentheses (or a title of
// two characters, which is taken to be the unit) gets the matching prefix, CURRENT (pA) ->
// CURRENT (nA); otherwise " / 10^" and the exponent are appended.
std::string axisTitle(std::string_view title, const AxisScale& scale);

// The label of tick value v: "%*.*f" of v * factor, trimmed; a label reading as zero has no sign.
std::string tickLabel(float v, const AxisScale& scale);

// Sets the mapping of `axis` ('X' or 'Y') for min..max widened to whole ticks over the plot area,
// copies the client size to deviceWidth/deviceHeight, and when axesOn is 1 (and a canvas is
// attached) draws the axis. The vertical axis is drawn at the left edge of the plot area, with its
// labels and its upward title to the left of it, so that they stay inside the picture; the time
// axis runs along the top edge of the plot area with labels and title above it. Tick labels that
// would cross the picture's edge are moved inside it. Text starts in
// horizontal style (setTextStyle 0), so it follows the current client size. Leaves the colour at
// textColour, horizontal text.
void drawAxis(PlotContext& plot, float min, float max, char axis, std::string_view title);

}  // namespace mv

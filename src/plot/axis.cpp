/*
 * Turns a data range into ticks, a pixel mapping and a drawn axis. drawAxis derives the largest
 * number of intervals from the size of the plot area, lets scaleAxis choose step and limits, and
 * stores the mapping in the context. It does that even when the axis is not shown, because traces
 * and marks are placed through the same mapping. axisTitle and tickLabel then apply the one
 * display factor of the AxisScale, so that unit and numbers agree.
 */
#include "plot/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/c_number.h"
#include "base/number_format.h"
#include "plot/unit_format.h"

namespace mv {

namespace {

bool isOneTwoFive(float v) {
    const char d = significantDigits(v, 1).digits[0];
    return d == '1' || d == '2' || d == '5';
}

std::string trimmed(const char* s) {
    std::string t(s);
    const auto first = t.find_first_not_of(' ');
    // Without this return, substr would throw for a text of blanks.
    if (first == std::string::npos) return {};
    return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

}  // namespace

AxisScale scaleAxis(float min, float max, int nMax) {
    if (max == min) {
        if (min == 0.0f) {
            min = -1.0f;
            max = 1.0f;
        } else {
            min *= 0.9f;
            max *= 1.1f;
        }
    }
    if (max < min) std::swap(min, max);
    // The step search below only ends for a finite, non-vanishing span.
    const float span = max - min;
    if (!std::isfinite(span) || span > 1e30f || span < 1e-30f) {
        min = -1.0f;
        max = 1.0f;
    }
    nMax = std::max(nMax, 1);
    // Ticks lie on multiples of the step, so a range around zero needs an interval on either side
    // of it.
    if (min < 0.0f && max > 0.0f) nMax = std::max(nMax, 2);

    float r = max - min;
    int n = 0;
    for (;;) {
        // Tries the finest division first. With a span of 32 and nMax 4, n = 4 gives 8, which
        // fails, and n = 3 gives 10.7, which passes but has too few intervals; the span then grows
        // by a tenth and the search repeats. When nMax is 3 or less, one interval is enough.
        for (n = nMax; n >= 1; --n) {
            if (isOneTwoFive(r / static_cast<float>(n))) break;
        }
        if (n >= 4 || (nMax <= 3 && n >= 1)) break;
        r *= 1.1f;
    }
    AxisScale a;
    a.step = readFloat(formatWidth(r / static_cast<float>(n), 1).c_str());
    // The limits come from the data, not from the span grown above. The 0.04 lets data pass a tick
    // by up to 4% of a step without another interval: with step 20, a maximum of 100.5 gives
    // ceil(4.985) = 5 and the axis ends at 100, not 120.
    a.min = std::floor(min / a.step + 0.04f) * a.step;
    a.max = std::ceil(max / a.step - 0.04f) * a.step;

    r = a.max - a.min;
    // A span of 5000 gets factor 0.001 and exponent 3 and is shown as 5; a span of exactly 1000
    // stays as it is.
    while (r * a.factor > 1000.0f) {
        a.factor /= 1000.0f;
        a.exponent += 3;
    }
    while (r * a.factor < 0.001f) {
        a.factor *= 1000.0f;
        a.exponent -= 3;
    }
    if (a.step * a.factor < 1.0f) {
        // Enough decimals to show the step's first digit: 0.2 has a logarithm of -0.7, floored to
        // -1, so one decimal; 0.05 gives two.
        a.decimals = -static_cast<int>(std::floor(std::log10(a.step * a.factor)));
        a.labelWidth = a.decimals + 2;
    }
    return a;
}

std::string axisTitle(std::string_view title, const AxisScale& scale) {
    std::string t(title);
    if (scale.factor > 0.9f && scale.factor < 1.1f) return t;
    const auto paren = t.find('(');
    // For CURRENT (pA) and factor 0.001, open is 9 and close is 11, and unitPrefix is asked for pA
    // times 1000. Text after the closing parenthesis is dropped. An empty answer leads to the
    // power of ten below.
    if (paren != std::string::npos || t.size() == 2) {
        const size_t open = paren == std::string::npos ? 0 : paren + 1;
        const size_t close = t.find(')', open);
        const std::string unit =
            t.substr(open, close == std::string::npos ? std::string::npos : close - open);
        const std::string prefixed = unitPrefix(unit, 1.0f / scale.factor);
        if (!prefixed.empty()) {
            return t.substr(0, open) + prefixed + (close == std::string::npos ? "" : ")");
        }
    }
    return t + " / 10^" + std::to_string(scale.exponent);
}

std::string tickLabel(float v, const AxisScale& scale) {
    std::string buf = printF(static_cast<double>(v * scale.factor), scale.decimals);
    if (static_cast<int>(buf.size()) < scale.labelWidth) {
        buf.insert(0, static_cast<std::size_t>(scale.labelWidth) - buf.size(), ' ');
    }
    std::string s = trimmed(buf.c_str());
    // Ticks are reached by adding steps, so the one at zero may be a tiny negative number that
    // prints as -0.0.
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

void drawAxis(PlotContext& plot, float min, float max, char axis, std::string_view title) {
    // The client size is read once, so that mapping and drawing of this axis use the same numbers.
    const float W = static_cast<float>(plot.clientWidth.load(std::memory_order_relaxed));
    const float H = static_cast<float>(plot.clientHeight.load(std::memory_order_relaxed));
    plot.deviceWidth = W;
    plot.deviceHeight = H;
    const float t = static_cast<float>(static_cast<int>(H * 0.02f));
    const bool vertical = axis == 'Y';
    const int nMax = vertical ? static_cast<int>((plot.viewTop - plot.viewBottom) * 12.0f)
                              : static_cast<int>((plot.viewRight - plot.viewLeft) * 16.0f);
    const AxisScale a = scaleAxis(min, max, nMax);

    if (vertical) {
        // Pixels count downwards, hence the negative scale. With H 1000, a plot area of 0 to 0.4
        // and a range of 0..200, s is 2 and the offset 1000: value 0 lands at pixel 1000 and 200
        // at 600.
        const float s = (plot.viewTop - plot.viewBottom) * H / (a.max - a.min);
        plot.scaleY = -s;
        plot.offsetY = H - (H * plot.viewBottom - a.min * s);
    } else {
        const float s = (plot.viewRight - plot.viewLeft) * W / (a.max - a.min);
        plot.scaleX = s;
        plot.offsetX = W * plot.viewLeft - a.min * s;
    }
    if (!plot.axesOn || !plot.canvas) return;

    setTextStyle(plot, 0);
    const TextSize A = textExtent(plot, "A");
    const float cw = static_cast<float>(A.width), ch = static_cast<float>(A.height);
    const float top = (1.0f - plot.viewTop) * H, bottom = (1.0f - plot.viewBottom) * H;
    const std::string shownTitle = axisTitle(title, a);
    const float mid = (a.min + a.max) / 2.0f;

    if (vertical) {
        const float x = plot.viewLeft * W - t;
        setColour(plot, plot.axisColour);
        lineDevice(plot, x, top, x, bottom);
        int widest = 0;
        for (float v = a.min; v <= a.max + 0.1f * a.step;) {
            const float p = deviceY(plot, v);
            setColour(plot, plot.axisColour);
            lineDevice(plot, x, p, x + 0.008f * W, p);
            setColour(plot, plot.textColour);
            setTextAlign(plot, 2, 1);
            const std::string label = tickLabel(v, a);
            // A label on the picture's edge (the bottom panel's lowest tick) is lifted inside.
            textAtDevice(plot, x - 0.4f * cw, std::clamp(p, ch / 2.0f, H - ch / 2.0f), label);
            // The title is placed to the left of the widest label, so it has to wait until the
            // loop has measured them.
            widest = std::max(widest, textExtent(plot, label).width);
            const float next = v + a.step;
            // Far from zero a float may not resolve the step: 1e8 + 1 is 1e8 again, and the loop
            // would not end.
            if (!(next > v)) break;
            v = next;
        }
        setTextStyle(plot, 1);
        setTextAlign(plot, 1, 0);
        textAtDevice(plot, x - cw - static_cast<float>(widest), deviceY(plot, mid), shownTitle);
        setTextStyle(plot, 0);
    } else {
        const float y = top - t;
        setColour(plot, plot.axisColour);
        lineDevice(plot, plot.viewLeft * W, y, plot.viewRight * W, y);
        setColour(plot, plot.textColour);
        setTextAlign(plot, 1, 0);
        textAtDevice(plot, deviceX(plot, mid), y - 1.25f * ch, shownTitle);
        for (float v = a.min; v <= a.max + 0.1f * a.step;) {
            const float p = deviceX(plot, v);
            setColour(plot, plot.axisColour);
            lineDevice(plot, p, y, p, y + 0.012f * H);
            setColour(plot, plot.textColour);
            setTextAlign(plot, 1, 0);
            const std::string label = tickLabel(v, a);
            const float half = static_cast<float>(textExtent(plot, label).width) / 2.0f;
            // A label 40 wide in a picture 800 wide is centred between 20 and 780. The inner max
            // keeps the limits in the order std::clamp requires when the label is wider than the
            // picture.
            textAtDevice(plot, std::clamp(p, half, std::max(half, W - half)), y - 0.2f * ch, label);
            const float next = v + a.step;
            if (!(next > v)) break;
            v = next;
        }
    }
}

}  // namespace mv

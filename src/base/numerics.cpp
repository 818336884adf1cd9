/*
 * Computes a median that ignores non-finite values, and a Hann window.
 */
#include "base/numerics.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace mv {

double finiteMedian(std::vector<double> values) {
    // NaN has to go before the sort, whose ordering it would break.
    std::erase_if(values, [](double x) { return !std::isfinite(x); });
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<double> hannWindow(std::size_t n) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by n leaves out the closing zero: n = 4 gives 0, 0.5, 1, 0.5.
        w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                    static_cast<double>(n));
    }
    return w;
}

}  // namespace mv

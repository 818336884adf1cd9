// Small numerical helpers the layers share: the two medians and the Hann window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace mv {

// The upper median: the value at position size/2 of `values` in order, which is the median of an
// odd count and the upper of the two middle values of an even one; no arithmetic on the values,
// so it is one of them. Reorders `values` in part; 0 for none. The noise and threshold estimates
// use it.
template <typename T>
T upperMedian(std::vector<T>& values) {
    if (values.empty()) return T{};
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// The median as a table of statistics gives it: the values that are not finite left out, the
// mean of the two middle values of an even count; NaN for none.
double finiteMedian(std::vector<double> values);

// The periodic Hann window of `n` points, 0.5 - 0.5 cos(2 pi i / n) for i = 0 .. n - 1 (the
// window of averaged periodograms).
std::vector<double> hannWindow(std::size_t n);

}  // namespace mv

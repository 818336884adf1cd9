/*
 * Reduces event values to the numbers behind the plots. The value lists from amplitudeMagnitudes
 * and intervalsS can be passed on to histogramOf or cumulativeOf, which drop values that are not
 * finite before they count. frequencyOverTime works on the events directly, since its bins are
 * tied to the recording's duration and not to the range of the values. The functions keep no state
 * between calls.
 */
#include "summary/distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The 1-2-5 step at or above `raw` (> 0).
double niceWidth(double raw) {
    // The power of ten at or below raw. For 0.034 it is 0.01, the steps tried are 0.01, 0.02 and
    // 0.05, and 0.05 is returned.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        // The small tolerance keeps a raw width that rounding left just above a step from jumping
        // to the next one.
        if (m * p >= raw * (1.0 - 1e-9)) return m * p;
    }
    return 10.0 * p;
}

}  // namespace

int Histogram::total() const {
    int t = 0;
    for (int c : counts) t += c;
    return t;
}

Histogram histogramOf(const std::vector<double>& values, int maxBins) {
    std::vector<double> v;
    for (double x : values) {
        if (std::isfinite(x)) v.push_back(x);
    }
    Histogram h;
    if (v.empty()) return h;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double min = *lo, max = *hi;
    // With equal values the range is 0 and gives no width. Ten values of 20 get width 2 and one
    // bin from 19 to 21.
    if (!(max > min)) {
        // One bin centred on the common value, a tenth of it wide (1 for zero).
        h.width = min == 0.0 ? 1.0 : niceWidth(std::abs(min) / 10.0);
        h.from = min - h.width / 2.0;
        h.counts.assign(1, static_cast<int>(v.size()));
        h.equalValues = true;
        return h;
    }
    // The inner max keeps the upper limit at 1 or more, as std::clamp needs limits in order.
    const int bins =
        std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(v.size())))), 1,
                   std::max(maxBins, 1));
    // 100 values from 3 to 47 ask for 10 bins: 4.4 is rounded up to 5, and the bins start at 0, a
    // multiple of the width.
    h.width = niceWidth((max - min) / bins);
    h.from = std::floor(min / h.width) * h.width;
    if (h.from > min) h.from -= h.width;  // 1.1 / 0.1 rounds to 11.000000000000002
    // The extra bin holds a maximum that lies on an edge: 50 with width 5 from 0 belongs to an
    // eleventh bin.
    const auto n = static_cast<size_t>(std::floor((max - h.from) / h.width)) + 1;
    h.counts.assign(n, 0);
    for (double x : v) {
        // Both limits catch rounding at the ends, which could otherwise index outside counts.
        const double at = std::max(0.0, std::floor((x - h.from) / h.width));
        const auto k = std::min(static_cast<size_t>(at), n - 1);
        ++h.counts[k];
    }
    return h;
}

Cumulative cumulativeOf(std::vector<double> values) {
    // NaN has to go before the sort, whose comparison needs a consistent order.
    std::erase_if(values, [](double x) { return !std::isfinite(x); });
    std::sort(values.begin(), values.end());
    Cumulative c;
    c.fractions.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Equal values get rising steps: {2, 2, 5} gives 1/3, 2/3 and 1.
        c.fractions[i] = static_cast<float>(static_cast<double>(i + 1) / values.size());
    }
    c.values = std::move(values);
    return c;
}

std::vector<double> amplitudeMagnitudes(const RecordingEvents& r) {
    std::vector<double> v;
    v.reserve(r.events.size());
    for (const SummaryEvent& e : r.events) v.push_back(std::abs(e.amplitudePa));
    return v;
}

std::vector<double> intervalsS(const RecordingEvents& r) {
    std::vector<double> v;
    // Starting at 1 gives an empty result for no event or a single one.
    for (size_t i = 1; i < r.events.size(); ++i) {
        v.push_back((r.events[i].timeMs - r.events[i - 1].timeMs) / 1000.0);
    }
    return v;
}

FrequencyOverTime frequencyOverTime(const RecordingEvents& r, double binS) {
    FrequencyOverTime f;
    f.binS = binS > 0.0 ? binS : 10.0;
    const double durationS = r.durationMs / 1000.0;
    if (!(durationS > 0.0)) return f;
    f.meanHz = static_cast<double>(r.events.size()) / durationS;
    // The tolerance avoids an extra, empty bin when a whole quotient rounds up. 25 s in 10 s bins
    // gives three.
    const auto bins = static_cast<size_t>(std::max(1.0, std::ceil(durationS / f.binS - 1e-9)));
    std::vector<int> counts(bins, 0);
    for (const SummaryEvent& e : r.events) {
        const auto k = static_cast<size_t>(std::max(0.0, std::floor(e.timeMs / 1000.0 / f.binS)));
        // An event at or past the end of the duration counts in the last bin.
        ++counts[std::min(k, bins - 1)];
    }
    for (size_t k = 0; k < bins; ++k) {
        const double start = static_cast<double>(k) * f.binS;
        // The last of three bins over 25 s is 5 s long, so 4 events there give 0.8 Hz.
        const double length = std::min(f.binS, durationS - start);
        f.startS.push_back(start);
        f.rateHz.push_back(static_cast<float>(length > 0.0 ? counts[k] / length : 0.0));
    }
    return f;
}

double meanOf(const std::vector<double>& values) {
    double sum = 0.0;
    size_t n = 0;
    for (double x : values) {
        if (!std::isfinite(x)) continue;
        sum += x;
        ++n;
    }
    return n == 0 ? kNan : sum / static_cast<double>(n);
}

}  // namespace mv

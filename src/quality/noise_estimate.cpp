#include "quality/noise_estimate.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/numerics.h"

namespace mv {

namespace {

constexpr size_t kMaxSpreadSamples = 2000000;
constexpr size_t kCurrentNoiseSamples = 200000;

// At most about kMaxSpreadSamples evenly spaced values where `mask` is 1 (all when empty).
std::vector<float> pickSamples(const std::vector<float>& values, const std::vector<uint8_t>& mask) {
    const size_t n = values.size();
    const size_t stride = std::max<size_t>(1, n / kMaxSpreadSamples);
    std::vector<float> picked;
    picked.reserve(n / stride + 1);
    for (size_t i = 0; i < n; i += stride) {
        if (mask.empty() || mask[i]) picked.push_back(values[i]);
    }
    return picked;
}

}  // namespace

RobustSpread tailSpread(const std::vector<float>& values, const std::vector<uint8_t>& mask,
                        int side) {
    std::vector<float> v = pickSamples(values, mask);
    if (v.empty()) return {};
    constexpr double kBeyondOne = 0.158655253931457;  // of a Gaussian beyond one SD
    constexpr double kBeyondTwo = 0.022750131948179;  // beyond two
    // Walked from the chosen side: v[k] is the k-th sample counted from that side's end.
    std::sort(v.begin(), v.end());
    if (side > 0) std::reverse(v.begin(), v.end());
    const double n = static_cast<double>(v.size());
    const auto at = [&](double share) {
        return v[static_cast<size_t>(std::clamp(share * n, 0.0, n - 1.0))];
    };
    const auto beyond = [&](float x) {  // share of the samples beyond x on the chosen side
        const auto it = side > 0 ? std::upper_bound(v.begin(), v.end(), x, std::greater<float>())
                                 : std::upper_bound(v.begin(), v.end(), x);
        return static_cast<double>(it - v.begin()) / n;
    };
    // The samples the excursions took away leave the chosen half short of 50 %: the tail shares
    // are scaled by what that half holds, found again with each new centre.
    RobustSpread s;
    double half = 1.0;
    for (int round = 0; round < 4; ++round) {
        const float one = at(half * kBeyondOne);
        const float two = at(half * kBeyondTwo);
        s.sd = std::abs(two - one);
        s.median = side > 0 ? one - s.sd : one + s.sd;
        half = std::clamp(2.0 * beyond(s.median), 0.1, 1.0);
    }
    return s;
}

RobustSpread robustSpread(const std::vector<float>& values, const std::vector<uint8_t>& mask) {
    std::vector<float> picked = pickSamples(values, mask);
    if (picked.empty()) return {};
    RobustSpread s;
    s.median = upperMedian(picked);
    for (float& v : picked) v = std::abs(v - s.median);
    s.sd = static_cast<float>(kMadToSd * upperMedian(picked));
    return s;
}

std::vector<uint8_t> quietMask(const std::vector<float>& values, float median, float level,
                               size_t before, size_t after) {
    const size_t n = values.size();
    std::vector<uint8_t> quiet(n, 1);
    size_t clearedTo = 0;  // samples before this are already left out
    for (size_t i = 0; i < n; ++i) {
        if (std::abs(values[i] - median) <= level) continue;
        const size_t from = std::max(i >= before ? i - before : 0, clearedTo);
        const size_t to = std::min(n, i + after + 1);
        if (from >= to) continue;
        std::fill(quiet.begin() + static_cast<std::ptrdiff_t>(from),
                  quiet.begin() + static_cast<std::ptrdiff_t>(to), 0);
        clearedTo = to;
    }
    return quiet;
}

NoiseEstimate estimateNoise(const std::vector<float>& values, float sampleIntervalMs,
                            float beforeMs, float afterMs) {
    NoiseEstimate e;
    const size_t n = values.size();
    e.quiet.assign(n, 1);
    if (n == 0 || !(sampleIntervalMs > 0.0f)) return e;
    const auto before = static_cast<size_t>(std::lround(beforeMs / sampleIntervalMs));
    const auto after = static_cast<size_t>(std::lround(afterMs / sampleIntervalMs));
    for (e.iterations = 1; e.iterations <= 8; ++e.iterations) {
        const RobustSpread s = robustSpread(values, e.quiet);
        const bool settled = e.sd > 0.0f && std::abs(s.sd - e.sd) < 0.005f * e.sd;
        e.median = s.median;
        e.sd = s.sd;
        if (settled || s.sd <= 0.0f) break;
        // Marked again from scratch: a stretch left out in an earlier round with a smaller level
        // comes back when the level has grown.
        e.quiet = quietMask(values, e.median, kExcursionSds * e.sd, before, after);
    }
    e.iterations = std::min(e.iterations, 8);
    const auto quietCount = std::count(e.quiet.begin(), e.quiet.end(), 1);
    e.quietFraction = static_cast<double>(quietCount) / static_cast<double>(n);
    return e;
}

float currentNoiseSd(const std::vector<float>& current, const std::vector<uint8_t>& quiet,
                     float sampleIntervalMs) {
    const size_t n = current.size();
    if (n == 0 || !(sampleIntervalMs > 0.0f)) return 0.0f;
    const auto half = static_cast<size_t>(std::max(1L, std::lround(2.5f / sampleIntervalMs)));
    // Evenly spaced quiet samples, each less the mean of its own window.
    const size_t stride = std::max<size_t>(1, n / kCurrentNoiseSamples);
    std::vector<float> residual;
    residual.reserve(n / stride + 1);
    for (size_t i = 0; i < n; i += stride) {
        if (!quiet[i]) continue;
        const size_t from = i >= half ? i - half : 0;
        const size_t to = std::min(n, i + half + 1);
        double sum = 0.0;
        for (size_t k = from; k < to; ++k) sum += current[k];
        residual.push_back(static_cast<float>(current[i] - sum / static_cast<double>(to - from)));
    }
    return robustSpread(residual, {}).sd;
}

}  // namespace mv

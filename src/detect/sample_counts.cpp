/*
 * Turns times in ms into sample counts, with every conversion ending in truncSamples, which makes
 * the cast to int well defined for any input.
 */
#include "detect/sample_counts.h"

#include <algorithm>
#include <cmath>

namespace mv {

int truncSamples(double x) {
    // std::clamp would let NaN through to the cast; 0 ms over a zero interval produces one.
    if (std::isnan(x)) return 0;
    x = std::clamp(x, -static_cast<double>(kMaxSampleCount), static_cast<double>(kMaxSampleCount));
    return static_cast<int>(x);
}

int truncCount(float ms, float dt) {
    return truncSamples(static_cast<double>(ms) / static_cast<double>(dt));
}

int roundCount(float ms, float dt) {
    return truncSamples(static_cast<double>(ms) / static_cast<double>(dt) + 0.5);
}

int windowEnd(int p, float ms, float dt, int sign) {
    const double reach = static_cast<double>(ms) / static_cast<double>(dt);
    // From p = 100, 2 ms back at dt = 0.5 gives 100 - 4 + 0.5 = 96.5, hence 96.
    return truncSamples(static_cast<double>(p) + sign * reach + 0.5);
}

SampleCounts sampleCounts(const DetectParams& params, float dt) {
    SampleCounts n;
    n.triggerRun = truncCount(params.triggerDurationMs, dt);
    // 1 ms at dt = 0.5 gives 2 + 1.5 = 3.5, so 3: the rounded window plus one.
    n.diffSpan = truncSamples(static_cast<double>(params.diffWindowMs) / dt + 1.5);
    n.typeIBaseline = roundCount(params.baselineMs, dt);
    n.typeIIIBaseline = roundCount(params.typeIIIBaselineMs, dt);
    n.peakAverage = std::max(roundCount(params.peakAverageMs, dt), 1);
    n.peakSearch = roundCount(params.peakSearchMs, dt);
    n.typeIDead = roundCount(params.typeIDeadMs, dt);
    return n;
}

}  // namespace mv

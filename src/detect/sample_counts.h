// Conversion of the parameters given in ms into whole samples, once per detectFrame call.
//
// The parameters and the sample interval are 32-bit reals; the quotient is formed from those
// values in double precision. That keeps the truncations exact to the stored values: at
// 100 us the interval is held as 0.100000001..., so 2 ms / interval = 19.9999997 truncates to
// 19 samples (a 32-bit division would round the quotient to 20.0 first), while rounding gives
// 20. The difference between the two rules is part of the detector's behaviour.
//
// Every count is clamped to +-kMaxSampleCount, far beyond any stretch, so that absurd
// parameters (or a sample interval of 0) cannot overflow the position arithmetic; the walks
// bound themselves by the stretch.
#pragma once

#include "params/detect_params.h"

namespace mv {

inline constexpr int kMaxSampleCount = 1 << 28;

// trunc(x) toward zero, clamped to +-kMaxSampleCount; NaN gives 0.
int truncSamples(double x);
// trunc(ms / dt)
int truncCount(float ms, float dt);
// round(ms / dt) = trunc(ms / dt + 0.5)
int roundCount(float ms, float dt);
// End of a window reaching `ms` from position p, forward (sign +1) or back (sign -1):
// trunc(p +- ms / dt + 0.5).
int windowEnd(int p, float ms, float dt, int sign);

// The sample counts of one call.
struct SampleCounts {
    int triggerRun = 0;       // m = trunc(triggerDurationMs / dt)
    int diffSpan = 0;         // w = trunc(diffWindowMs / dt + 1.5): differentiation window + 1
    int typeIBaseline = 0;    // b1 = round(baselineMs / dt)
    int typeIIIBaseline = 0;  // b3 = round(typeIIIBaselineMs / dt)
    int peakAverage = 1;      // a = round(peakAverageMs / dt), at least 1
    int peakSearch = 0;       // k = round(peakSearchMs / dt)
    int typeIDead = 0;        // e = round(typeIDeadMs / dt)
};

SampleCounts sampleCounts(const DetectParams& params, float dt);

}  // namespace mv

/*
 * Caps the differentiation window at 200 samples, then raises durations shorter than one sample to
 * one; a non-positive or NaN interval changes nothing.
 */
#include "detect/time_parameters.h"

#include <initializer_list>

namespace mv {

void clampTimeParameters(DetectParams& p, float dt) {
    if (!(dt > 0.0f)) return;
    const double step = dt;
    if (p.diffWindowMs / step > 200.0) p.diffWindowMs = 200.0f * dt;
    for (float* v : {&p.peakAverageMs, &p.diffWindowMs, &p.peakSearchMs, &p.typeIIIBaselineMs,
                     &p.triggerDurationMs, &p.typeIDeadMs}) {
        if (*v / step < 1.0) *v = dt;
    }
}

}  // namespace mv

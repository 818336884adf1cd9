/*
 * Decides which triggers and events are discarded: a trigger near an opposite transient, an event
 * whose derivative inverts (or fails to) around its steepest slope, and an event of unwanted
 * half-width. The tests only read the event's values, so the peak search must have set the slope
 * fields and the decay walk the half-width beforehand.
 */
#include "detect/event_rejection.h"

#include <algorithm>
#include <cmath>

#include "detect/sample_counts.h"

namespace mv {

int findTransient(const Stretch& x, const DetectParams& params, int s, int p) {
    const float dt = x.dt;
    // A transient before the trigger blanks what follows it, so the "after" time reaches backwards
    // from p.
    const int lo = std::max(windowEnd(p, params.blankAfterMs, dt, -1), 0);
    const int hi = std::min(windowEnd(p, params.blankBeforeMs, dt, +1), x.end());
    for (int t = lo; t < hi; ++t) {
        if (-s * static_cast<double>(x.derivative[t]) > params.blankThreshold) return t;
    }
    return -1;
}

bool invertedRejects(const Stretch& x, const DetectParams& params, int s, const EventWork& ev,
                     DetectMarks* marks) {
    if (params.invertedAmpPct == 0.0f) return false;
    if (params.invertWithinMs == 0.0f && params.postRejectMs == 0.0f &&
        params.preRejectMs == 0.0f) {
        return false;
    }
    const float dt = x.dt;
    // With s = -1, a steepest slope of -40 and 50 %, v is 20, and a derivative above +20 counts as
    // inverted.
    const double v = params.invertedAmpPct / 100.0 * s * static_cast<double>(ev.maxSlope);
    auto inverted = [&](int t) { return -s * static_cast<double>(x.derivative[t]) > v; };
    auto mark = [&](InvertedMarkKind kind, int t) {
        if (marks && x.inFrame(t)) {
            marks->invertedEvent(
                {kind, t, x.derivative[t], ev.slopePosition, ev.maxSlope, ev.onset});
        }
    };
    // Walks start no earlier than 0, though window ends are still measured from the steepest slope
    // itself.
    const int x0 = std::max(ev.slopePosition, 0);
    bool reject = false;

    if (params.postRejectMs != 0.0f) {
        const int end = std::min(windowEnd(ev.slopePosition, params.postRejectMs, dt, +1), x.end());
        for (int t = x0; t < end; ++t) {
            if (inverted(t)) {
                reject = true;
                mark(InvertedMarkKind::postReject, t);
                break;
            }
        }
    }
    if (params.preRejectMs != 0.0f && !reject) {
        const int end =
            std::max(windowEnd(ev.slopePosition, params.preRejectMs, dt, -1), Stretch::first() - 1);
        for (int t = x0; t > end; --t) {
            if (inverted(t)) {
                reject = true;
                mark(InvertedMarkKind::preReject, t);
                break;
            }
        }
    }
    if (params.invertWithinMs != 0.0f) {
        // Starts as rejected; an inversion found here clears even a rejection set by the windows
        // above.
        reject = true;
        const int windowStop = windowEnd(ev.slopePosition, params.invertWithinMs, dt, +1);
        const int end = std::min(windowStop, x.end());
        int lastSeen = x0;
        for (int t = x0; t < end; ++t) {
            lastSeen = t;
            if (inverted(t)) {
                reject = false;
                mark(InvertedMarkKind::mustInvertFound, t);
                break;
            }
        }
        if (reject && marks) {
            marks->invertedEvent({InvertedMarkKind::mustInvertMissing, windowStop,
                                  x.derivative[lastSeen], ev.slopePosition, ev.maxSlope, ev.onset});
        }
    }
    return reject;
}

bool halfWidthRejects(float halfWidthMs, float limitMs) {
    if (limitMs == 0.0f) return false;
    // Must come first: as -1, an unmeasured width would pass a "longer than" limit.
    if (halfWidthMs == kNotMeasured) return true;
    const float h = std::fabs(limitMs);
    // A limit of 2 rejects widths under 2 ms, -5 those over 5 ms; equal widths stay.
    return limitMs > 0.0f ? halfWidthMs < h : halfWidthMs > h;
}

}  // namespace mv

/*
 * Supplies expected values and input for tests on traces. One part measures an event's ideal
 * shape, finding level crossings numerically on either side of the peak and the charge in closed
 * form. The other cuts a numbered frame out of a recording held in memory, with its surroundings,
 * and differentiates it.
 */
#include "support/trace_builder.h"

#include <cmath>

#include "recording/frame_reader.h"

namespace mv::test {

namespace {

// The time in [lo, hi] where the event crosses `fraction` of its amplitude, rising or falling.
double crossing(const SyntheticEvent& e, double fraction, double lo, double hi, bool rising) {
    const double level = fraction * e.amplitudePa;
    // Bisection, which needs a curve that only rises or only falls between the limits. The cap
    // ends the loop if rounding keeps the interval from shrinking to 1e-12.
    for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
        const double mid = (lo + hi) / 2.0;
        const bool past = std::fabs(eventValue(e, mid)) > std::fabs(level);
        // On the rising side a midpoint beyond the level lies after the crossing and becomes the
        // upper limit; on the falling side it lies before it and becomes the lower one.
        if (past == rising) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return (lo + hi) / 2.0;
}

}  // namespace

PscShape pscShape(const SyntheticEvent& e) {
    PscShape s;
    s.peakMs = eventPeakMs(e);
    const double far = s.peakMs + 100.0 * e.decayTauMs;
    auto rise = [&](double f) { return crossing(e, f, 0.0, s.peakMs, true); };
    auto fall = [&](double f) { return crossing(e, f, s.peakMs, far, false); };
    s.rise1090Ms = rise(0.9) - rise(0.1);
    // The number in the name is the drop from the peak: 25 is measured at 75 % of the amplitude,
    // 90 at 10 %.
    s.width25Ms = fall(0.75) - rise(0.75);
    s.halfWidthMs = fall(0.5) - rise(0.5);
    s.width90Ms = fall(0.1) - rise(0.1);
    // Integral of A (e^(-t/d) - e^(-t/r)) / peak is A (d - r) / peak; of A (t/d) e^(1 - t/d),
    // A d e.
    const double r = e.riseTauMs;
    const double d = e.decayTauMs;
    // Equal time constants would make the other formula 0 / 0. For -30 pA, rise 0.5 and decay 5
    // ms, that formula gives about -194 pA ms.
    if (e.shape == EventShape::alpha || r == d) {
        s.chargePaMs = e.amplitudePa * d * std::exp(1.0);
    } else {
        const double tp = s.peakMs;
        s.chargePaMs = e.amplitudePa * (d - r) / (std::exp(-tp / d) - std::exp(-tp / r));
    }
    return s;
}

void loadFrame(const std::vector<float>& recording, int frameSamples, int frameNumber, float dtMs,
               float diffWindowMs, FrameTraces& traces) {
    const int readSamples = frameSamples + kStretchExtra;
    if (static_cast<int>(traces.current.size()) != readSamples) traces.allocate(readSamples);
    // Frames count from 1; positions outside the recording read as 0.
    const long first = static_cast<long>(frameNumber - 1) * frameSamples - kLeadIn;
    const long total = static_cast<long>(recording.size());
    for (int i = 0; i < readSamples; ++i) {
        const long at = first + i;
        traces.current[static_cast<size_t>(i)] =
            at >= 0 && at < total ? recording[static_cast<size_t>(at)] : 0.0f;
    }
    // Repeating the first sample avoids a false step from 0 to the holding level, which the
    // derivative would show as an event; hence this precedes differentiation.
    if (frameNumber == 1) {
        for (int i = 0; i < kLeadIn; ++i) {
            traces.current[static_cast<size_t>(i)] = traces.current[kLeadIn];
        }
    }
    differentiate(traces.current.data(), traces.derivative.data(), readSamples, diffWindowMs, dtMs);
}

}  // namespace mv::test

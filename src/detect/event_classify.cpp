#include "detect/event_classify.h"

#include <algorithm>

namespace mv {

int initialType(const DetectionState& state, const TriggerList& list, int index, float maxEventMs,
                float dt) {
    int type = state.decayComplete == 1 ? 1 : 3;
    if (maxEventMs != 0.0f && index > 0) {
        const double gapMs = static_cast<double>(list.position[index] - list.position[index - 1]) *
                             static_cast<double>(dt);
        if (gapMs > maxEventMs) type = 1;
    }
    return type;
}

void findPeak(const Stretch& x, int s, const SampleCounts& n, EventWork& ev) {
    const int half = n.peakAverage / 2;
    const float far = static_cast<float>(-s) * 1e30f;
    ev.peak = far;
    ev.maxSlope = far;
    ev.peakPosition = ev.trigger;
    ev.slopePosition = ev.trigger;
    const int from = std::max(ev.trigger - n.diffSpan, Stretch::first());
    const int to = std::min(ev.trigger + n.peakSearch - 1, x.last());
    // The centred window [t - half, t + half], cut to -199 .. N + 2047, slides with t: its sum
    // is kept up to date rather than taken afresh, so a long window costs no more than a short
    // one. Partial sums of 32-bit currents are exact in double for any realistic recording, so
    // this gives the same means as summing each window.
    const int lo = Stretch::first() + 1;
    const int hi = x.last();
    int windowFrom = std::max(from - half, lo);
    int windowTo = windowFrom - 1;
    double sum = 0.0;
    for (int t = from; t <= to; ++t) {
        const int wantTo = std::min(t + half, hi);
        while (windowTo < wantTo) sum += x.current[++windowTo];
        const int wantFrom = std::max(t - half, lo);
        while (windowFrom < wantFrom) sum -= x.current[windowFrom++];
        const int count = windowTo - windowFrom + 1;
        const float average = count > 0 ? static_cast<float>(sum / count) : 0.0f;
        if (s * average > s * ev.peak) {
            ev.peak = average;
            ev.peakPosition = t;
        }
        if (s * x.derivative[t] > s * ev.maxSlope) {
            ev.maxSlope = x.derivative[t];
            ev.slopePosition = t;
        }
        if (ev.hasNext && t == ev.next - n.peakAverage) break;
    }
}

void searchDecay(const Stretch& x, const DetectParams& params, int s, const SampleCounts& n,
                 DetectionState& state, EventWork& ev) {
    const int a = n.peakAverage;
    int r = 0;  // 1: back near the baseline; 2: decay complete; 3: overtaken by the next trigger
    double sum = 0.0;  // of the forward window h .. h + a - 1, slid along (exact, as above)
    for (int h = ev.peakPosition; h < x.end() - a; ++h) {
        if (h == ev.peakPosition) {
            for (int t = h; t < h + a; ++t) sum += x.current[t];
        } else {
            sum += x.current[h + a - 1];
            sum -= x.current[h - 1];
        }
        const float average = static_cast<float>(sum / a);
        const double size =
            s * (static_cast<double>(average) - static_cast<double>(state.runningBaseline));
        if (size < params.decayCompletePa) r = 1;
        if (r == 1 && h - ev.trigger > n.typeIDead) r = 2;
        if (ev.hasNext && h > ev.next) {
            if (ev.type != 3) ev.type = 2;
            r = 3;
            state.decayComplete = 0;
        }
        if (r == 2) {
            state.decayComplete = 1;
            const float level = meanCurrent(x, h, ev.hasNext ? ev.next - 1 : x.last());
            if (level != 0.0f) state.runningBaseline = level;
        }
        if (r >= 2) break;
    }
}

}  // namespace mv

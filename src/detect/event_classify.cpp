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
    for (int t = from; t <= to; ++t) {
        const float average =
            meanCurrent(x, std::max(t - half, Stretch::first() + 1), std::min(t + half, x.last()));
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
    for (int h = ev.peakPosition; h < x.end() - a; ++h) {
        const float average = meanCurrent(x, h, h + a - 1);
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

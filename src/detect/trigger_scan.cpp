#include "detect/trigger_scan.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "detect/event_rejection.h"
#include "platform/host.h"

namespace mv {

namespace {

// Most of a stretch lies between the levels, where the automaton only waits: idle until the
// derivative goes beyond the level, refractory until it falls back below 80 % of it. Those
// waits are skipped sixteen samples at a time with vector compares (four SSE or NEON vectors).
// The compares are exact: s x D is a float, so "s x D > a double level" holds exactly when s x D
// exceeds the largest float not above the level, and "s x D < a double level" when it is below
// the smallest float not below it.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Hits __attribute__((vector_size(16)));

float floatAtOrBelow(double level) {
    float f = static_cast<float>(level);
    if (static_cast<double>(f) > level) f = std::nextafter(f, -INFINITY);
    return f;
}

float floatAtOrAbove(double level) {
    float f = static_cast<float>(level);
    if (static_cast<double>(f) < level) f = std::nextafter(f, INFINITY);
    return f;
}

// The first position in [t, end) whose d is above `level` (kAbove) or below it, else end.
template <bool kAbove>
int firstPast(const float* d, int t, int end, float level) {
    const Lanes lv = {level, level, level, level};
    for (; t + 16 <= end; t += 16) {
        Lanes v[4];
        std::memcpy(v, d + t, sizeof v);
        Hits hit;
        if constexpr (kAbove) {
            hit = (v[0] > lv) | (v[1] > lv) | (v[2] > lv) | (v[3] > lv);
        } else {
            hit = (v[0] < lv) | (v[1] < lv) | (v[2] < lv) | (v[3] < lv);
        }
        uint64_t words[2];
        std::memcpy(words, &hit, sizeof words);
        if ((words[0] | words[1]) != 0) break;
    }
    for (; t < end; ++t) {
        if (kAbove ? d[t] > level : d[t] < level) return t;
    }
    return end;
}

// Where the automaton's wait in state `st` (idle or refractory) from position t ends: the
// first position at which s x D is beyond `thr` (idle) or below `rearm` (refractory), else end.
struct WaitSkip {
    bool exact = false;  // levels that are not finite are scanned sample by sample
    float idleLevel = 0.0f;
    float rearmLevel = 0.0f;
    int s = 1;

    WaitSkip(int sign, double thr, double rearm) : s(sign) {
        exact = std::isfinite(thr) && std::isfinite(rearm);
        // s x D > thr: D > F (s = +1), or -D > F, that is D < -F (s = -1); likewise for rearm.
        idleLevel = s > 0 ? floatAtOrBelow(thr) : -floatAtOrBelow(thr);
        rearmLevel = s > 0 ? floatAtOrAbove(rearm) : -floatAtOrAbove(rearm);
    }

    int next(const float* d, int st, int t, int end) const {
        if (!exact) return t;
        if (st == kTriggerIdle) {
            return s > 0 ? firstPast<true>(d, t, end, idleLevel)
                         : firstPast<false>(d, t, end, idleLevel);
        }
        if (st == kTriggerRefractory) {
            return s > 0 ? firstPast<false>(d, t, end, rearmLevel)
                         : firstPast<true>(d, t, end, rearmLevel);
        }
        return t;
    }
};

}  // namespace

void scanTriggers(const Stretch& x, const DetectParams& params, int s, int triggerRun,
                  DetectionState& state, TriggerList& list, DetectMarks* marks, Host& host) {
    const double thr = static_cast<double>(s) * params.diffTrigger;
    const double rearm = 0.8 * thr;
    int st = state.triggerState == kTriggerAbove ? kTriggerIdle : state.triggerState;
    int start = 0;
    int dropped = 0;
    list.count = 0;
    list.inFrame = 0;
    const WaitSkip skip(s, thr, rearm);
    for (int t = Stretch::first(); t <= x.last(); ++t) {
        t = skip.next(x.derivative, st, t, x.end());
        if (t > x.last()) break;
        const double d = static_cast<double>(s) * x.derivative[t];
        if (st == kTriggerRefractory && rearm > d) st = kTriggerIdle;
        if (d > thr) {
            if (st == kTriggerIdle) {
                start = t;
                st = kTriggerAbove;
            }
            if (st == kTriggerAbove && t - start >= triggerRun) st = kTriggerConfirmed;
        } else if (st == kTriggerAbove) {
            st = kTriggerIdle;
        }
        if (st != kTriggerConfirmed) continue;

        const bool full = list.count >= kMaxTriggers;
        const int transient = findTransient(x, params, s, start);
        if (transient < 0) {
            if (start > 0 && !full) list.position[list.count++] = start;
            if (start > 0 && full) ++dropped;
            st = kTriggerRefractory;
        } else {
            if (marks && x.inFrame(start)) {
                marks->blankedTrigger({start, x.derivative[start], transient,
                                       x.derivative[transient], x.inFrame(transient)});
            }
            st = kTriggerIdle;
        }
    }
    state.triggerState = st;
    // Once per frame, not once per trigger: a noisy frame can drop hundreds.
    if (dropped > 0) {
        exitBox(host, "Not enough room in detection array! " + std::to_string(dropped) +
                          (dropped == 1 ? " trigger" : " triggers") + " of this frame dropped.");
    }
    while (list.inFrame < list.count && list.position[list.inFrame] <= x.frameSamples - 1) {
        ++list.inFrame;
    }
}

}  // namespace mv

// A busy stretch of recording for tests of the live display: three frames of noisy events with
// blanked triggers, inverted-event marks and a rejected event, the parameters that produce them,
// and the comparison of two runs' event tables.
#pragma once

#include <cstring>
#include <vector>

#include "detect/event_table.h"
#include "support/detect_harness.h"
#include "synth/synthetic_events.h"

namespace mv::test {

// Three frames of noisy events: isolated ones, a close pair, one late in frame 1, an outward
// transient right before one of them, and one with a short half width.
inline std::vector<float> busyRecording() {
    SyntheticTrace plan;
    plan.sampleCount = 4 * 2048;
    plan.noiseSdPa = 0.7;
    plan.seed = 5;
    plan.events = {{15.0, -50.0, 0.5, 5.0},  {40.0, -40.0, 0.5, 5.0},  {45.0, -35.0, 0.5, 5.0},
                   {101.5, -60.0, 0.5, 5.0}, {150.0, 30.0, 0.1, 0.3},  {151.0, -45.0, 0.5, 5.0},
                   {180.0, -30.0, 0.3, 0.8}, {240.0, -50.0, 0.5, 5.0}, {300.0, -20.0, 0.5, 5.0}};
    return synthesizeTrace(plan);
}

inline void busyParams(DetectParams& p) {
    inwardParams(p);
    p.blankAfterMs = 1.5f;
    p.blankThreshold = 8.0f;
    p.invertedAmpPct = 35.0f;
    p.postRejectMs = 3.0f;
    p.halfWidthLimitMs = 1.5f;
    p.minAmplitudePa = 25.0f;
}

inline bool sameTables(const EventTable& a, const EventTable& b) {
    auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0;
    };
    return same(a.timeMs, b.timeMs) && same(a.amplitudePa, b.amplitudePa) &&
           same(a.riseTimeMs, b.riseTimeMs) && same(a.halfWidthMs, b.halfWidthMs) &&
           same(a.width90Ms, b.width90Ms) && same(a.chargePaMs, b.chargePaMs) &&
           same(a.baselinePa, b.baselinePa) && same(a.width25Ms, b.width25Ms) &&
           same(a.eventType, b.eventType);
}

}  // namespace mv::test

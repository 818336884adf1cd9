// The derivative trigger: one pass of the trigger automaton over the whole analysed stretch.
#pragma once

#include <array>
#include <cstdint>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/stretch.h"
#include "params/detect_params.h"
#include "platform/host.h"

namespace mv {

inline constexpr int kMaxTriggers = 6000;

// The kept trigger positions of one scan, increasing, all > 0. Fixed storage (24 KB), never
// written past kMaxTriggers; `inFrame` counts the leading positions <= N - 1, the rest lie in
// the look-ahead and only bound this frame's events.
struct TriggerList {
    std::array<int32_t, kMaxTriggers> position;
    int count = 0;
    int inFrame = 0;
};

// Scans D over -200 .. N + 2047 with search sign `s` (+1 or -1), starting from and updating
// `state.triggerState` (a carried state 1, whose start position is lost, resumes as idle).
// A run beyond s x diffTrigger on triggerRun + 1 consecutive samples is confirmed at its
// start; kept triggers make the automaton refractory until s x D falls below 80 % of the level.
// Each confirmation is tested for blanking; one that finds the list full is not added, and a scan
// that dropped any shows "Not enough room in detection array! N triggers of this frame dropped."
// once through `host`. Blanked triggers inside the frame go to
// `marks` when it is not null. Allocates nothing; cost one pass plus a blanking window per
// confirmation.
void scanTriggers(const Stretch& x, const DetectParams& params, int s, int triggerRun,
                  DetectionState& state, TriggerList& list, DetectMarks* marks, Host& host);

}  // namespace mv

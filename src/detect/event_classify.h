// An event's initial type, its peak and steepest slope, and the decay-complete search that
// revises its type and carries `decayComplete` and `runningBaseline` to the next event.
#pragma once

#include "detect/detection_state.h"
#include "detect/event_work.h"
#include "detect/sample_counts.h"
#include "detect/stretch.h"
#include "detect/trigger_scan.h"
#include "params/detect_params.h"

namespace mv {

// 1 when the last event has decayed, else 3; 1 also when maxEventMs is not 0 and the gap since
// the previous trigger of the list (not for the first one) exceeds it.
int initialType(const DetectionState& state, const TriggerList& list, int index, float maxEventMs,
                float dt);

// Walks x = p - w .. p + k - 1, cut to the stretch, ending after x = q - a when there is a next
// trigger. The averaged current at x is the mean over x +- floor(a/2) (cut to -199 .. N + 2047);
// the peak is the first x where s x average is greatest, the steepest slope the first x where
// s x D is greatest. An empty walk leaves both at the trigger with values -s x 1e30.
void findPeak(const Stretch& x, int s, const SampleCounts& n, EventWork& ev);

// Walks H = tP, tP + 1, ... while H < N + 2048 - a with the forward mean over H .. H + a - 1.
// Decay complete (back within decayCompletePa of the running baseline, and more than e samples
// after the trigger) sets decayComplete = 1 and the running baseline to the mean current from H
// up to the next trigger or the stretch's end (kept when that mean is exactly 0); the next
// trigger passed first (H > q) makes a non-Type-III event Type II and sets decayComplete = 0.
void searchDecay(const Stretch& x, const DetectParams& params, int s, const SampleCounts& n,
                 DetectionState& state, EventWork& ev);

}  // namespace mv

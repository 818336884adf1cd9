// An event's onset before its trigger, and the baseline that ends at the onset.
#pragma once

#include "detect/detection_state.h"
#include "detect/event_work.h"
#include "detect/sample_counts.h"
#include "detect/stretch.h"
#include "params/detect_params.h"

namespace mv {

// Walks back from p + 1 over at most 2 x b3 + 1 positions, and never below -199, to the first
// position G where s x D(G) falls short of startLevelPct % of the trigger level; the onset is
// G - 1 (so >= -200). A walk that finds none, or an onset of exactly 0, gives p - w (kept
// inside the stretch). Allocates nothing.
int findOnset(const Stretch& x, const DetectParams& params, int s, const SampleCounts& n, int p);

// The baseline B: mean current over onset - L + 1 .. onset, the start cut at -199, with
// L = b3 for an event of initial type 3 and b1 otherwise (an empty window gives 0). An event
// that is not Type III also makes B the running baseline.
void takeBaseline(const Stretch& x, const SampleCounts& n, DetectionState& state, EventWork& ev);

}  // namespace mv

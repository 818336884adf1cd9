// The rules that remove candidates: transient blanking during the trigger scan, and the
// inverted-event and half-width rules that turn a measured event into type 4 (rejected).
#pragma once

#include "detect/detect_marks.h"
#include "detect/event_work.h"
#include "detect/stretch.h"
#include "params/detect_params.h"

namespace mv {

// The first position P of the blanking window [trunc(p - blankAfterMs/dt + 0.5) raised to 0,
// trunc(p + blankBeforeMs/dt + 0.5) cut to N + 2048) where -s x D(P) > blankThreshold, or -1
// when there is none. The lead-in is never examined.
int findTransient(const Stretch& x, const DetectParams& params, int s, int p);

// The inverted-event rules (post-rejection, pre-rejection, must-invert; active when
// invertedAmpPct is not 0 and a window is): true when the event is to be rejected. The walks
// start at max(tS, 0) and stay inside -200 .. N + 2047; when the must-invert rule is on its own
// finding decides. Marks go to `marks` when it is not null.
bool invertedRejects(const Stretch& x, const DetectParams& params, int s, const EventWork& ev,
                     DetectMarks* marks);

// The half-width rule for a limit that is not 0: an unmeasured half width (-1) is rejected; a
// positive limit rejects half widths below |limit|, a negative one those above it.
bool halfWidthRejects(float halfWidthMs, float limitMs);

}  // namespace mv

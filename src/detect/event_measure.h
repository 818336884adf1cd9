// The shape of an event: the 10-90 % rise time, the widths at 75 %, 50 % and 10 % of the
// amplitude, and the charge. Levels are fractions of the amplitude A = P - B measured from the
// baseline B; times come from linear interpolation between adjacent samples.
#pragma once

#include "detect/event_work.h"
#include "detect/stretch.h"

namespace mv {

// The time at which the line through (x1, y1) and (x2, y2) reaches `level`; the midpoint of
// x1 and x2 when y1 == y2.
double crossingTime(double x1, double y1, double x2, double y2, double level);

// Walks back from tP - 1 while the position is above -200. The 90 % crossing is re-armed when
// the current climbs back above 90 %; the 75 % and 50 % crossings are the ones nearest to the
// peak; the walk ends at the 10 % crossing with rise time t90 - t10. Without a 10 % crossing
// (or, for an amplitude against the search sign, without a 90 % one) the rise time stays -1.
void measureRise(const Stretch& x, int s, float dt, EventWork& ev);

// Walks forward from tP (but from -199 at the earliest, so that the neighbour S - 1 is inside
// the stretch) up to the next trigger, or to the stretch's end. The 75 % crossing is the first
// one; the 50 % and 10 % crossings are re-armed until the current first goes past the baseline,
// and the walk ends there once a 10 % width exists. A width whose rising crossing is missing
// stays -1.
void measureDecay(const Stretch& x, int s, float dt, EventWork& ev);

// The charge of a Type I event: the sum of I - B from the trigger up to (not including) the
// next trigger, or to the stretch's end without one, and never past the last recorded sample
// (x.lastData), times dt, in pA.ms; -1 for other types.
float eventCharge(const Stretch& x, float dt, const EventWork& ev);

}  // namespace mv

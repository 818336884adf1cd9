// The review mode (platform/control_buttons.h) as the parameter record stores it: the yes/no rows
// "Individual traces" and "Individual events". At most one of them is on during a run; traces win
// when a parameter file has both.
#pragma once

#include "params/detect_params.h"
#include "platform/control_buttons.h"

namespace mv {

inline ReviewMode reviewMode(const DetectParams& params) {
    if (isYes(params.showTraces)) return ReviewMode::bySweep;
    if (isYes(params.showEvents)) return ReviewMode::byEvent;
    return ReviewMode::off;
}

inline void setReviewMode(DetectParams& params, ReviewMode mode) {
    params.showTraces = mode == ReviewMode::bySweep ? 'Y' : 'N';
    params.showEvents = mode == ReviewMode::byEvent ? 'Y' : 'N';
}

// The switches the user works while a run goes (Display, the review buttons): the run keeps them
// apart from the parameter record, which it only reads.
struct LiveSwitches {
    bool sweepDisplay = true;
    ReviewMode review = ReviewMode::off;

    bool operator==(const LiveSwitches&) const = default;
};

inline LiveSwitches liveSwitchesOf(const DetectParams& params) {
    return {isYes(params.sweepDisplay), reviewMode(params)};
}

// Writes the switches into `params`; rows that already say so keep their stored letters.
inline void applyLiveSwitches(DetectParams& params, LiveSwitches live) {
    if (isYes(params.sweepDisplay) != live.sweepDisplay)
        params.sweepDisplay = live.sweepDisplay ? 'Y' : 'N';
    if (reviewMode(params) != live.review) setReviewMode(params, live.review);
}

}  // namespace mv

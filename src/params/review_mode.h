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

}  // namespace mv

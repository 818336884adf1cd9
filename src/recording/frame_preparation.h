// What prepares a frame: every setting ReadFrame reads from the parameters, as one value. Two
// reads with equal preparations (and the same recording, geometry and frame) give the same
// traces, so a frame prepared ahead is served only when its preparation equals the one asked for.
// A setting ReadFrame starts to read belongs here, and the comparison covers it by itself.
#pragma once

#include "params/detect_params.h"

namespace mv {

struct FramePreparation {
    float filterHz = 0.0f;         // low-pass cutoff, 0: none
    float diffWindowMs = 0.0f;     // differentiation window
    char autoShiftBaseline = 'N';  // 'Y': less the mean of frame positions 0..19
    char humRemoval = 'N';         // 'Y': mains hum notched out first
    float mainsHz = 0.0f;          // its frequency, 0: the recording's own line

    // Field by field: a NaN never matches, which only costs a prepared frame.
    bool operator==(const FramePreparation&) const = default;
};

// The preparation `params` ask for.
inline FramePreparation framePreparationOf(const DetectParams& params) {
    FramePreparation f;
    f.filterHz = params.filterHz;
    f.diffWindowMs = params.diffWindowMs;
    f.autoShiftBaseline = params.autoShiftBaseline;
    f.humRemoval = params.detector.humRemoval;
    f.mainsHz = params.detector.mainsHz;
    return f;
}

}  // namespace mv

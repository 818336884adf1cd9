// What a batch decides on its own copy of the parameters that the program may keep for the next
// run: the scaling mode and display limits autoscaling found, the time parameters as clamped to
// the last sample interval, the frame length and frame list (with its range) of the last
// recording's header, and the display and review switches the user changed while it ran.
// BatchThread::join() hands it back; the program adopts it, or not.
#pragma once

#include <cstdint>

#include "params/detect_params.h"
#include "platform/control_buttons.h"

namespace mv {

struct RunDecisions {
    char autoScaleMode = 'T';
    float traceMax[kTracePanels] = {};
    float traceMin[kTracePanels] = {};

    float diffWindowMs = 0.0f;
    float peakAverageMs = 0.0f;
    float peakSearchMs = 0.0f;
    float typeIIIBaselineMs = 0.0f;
    float triggerDurationMs = 0.0f;
    float typeIDeadMs = 0.0f;

    int32_t frameLength = 0;
    int32_t requestedFrameLength = 0;  // the user's, while the recording held frameLength
    int32_t heldFrameLength = 0;
    char frameList[kFrameListSize] = {};
    int32_t firstFrame = 1;
    int32_t lastFrame = 1;
    int32_t fileInfoLoaded = 0;

    bool sweepDisplay = true;
    ReviewMode review = ReviewMode::off;

    // Reads the decisions off the worker's record as the run left it.
    static RunDecisions of(const DetectParams& worker);
    // Writes them into the program's record; everything else in it stays as the user set it.
    void applyTo(DetectParams& program) const;
    // Writes them into a record as a run that worked on it would have left it: applyTo, and the
    // review rows made one (a record with both on ran by sweep).
    void writeBackTo(DetectParams& worker) const;
};

}  // namespace mv

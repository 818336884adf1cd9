#include "detect/detection_state.h"

namespace mv {

void beginFrameState(DetectionState& state, RecordingInfo& rec, int frameNumber) {
    if (rec.detectionInitialised == 0) {
        state = DetectionState{};
        rec.detectionInitialised = 1;
    }
    if (frameNumber == 1) state.triggerState = kTriggerIdle;
}

}  // namespace mv

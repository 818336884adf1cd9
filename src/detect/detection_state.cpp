/*
 * Returns the trigger automaton to idle at frame 1 only; later frames continue from the carried
 * state.
 */
#include "detect/detection_state.h"

namespace mv {

void beginFrameState(DetectionState& state, int frameNumber) {
    if (frameNumber == 1) state.triggerState = kTriggerIdle;
}

}  // namespace mv

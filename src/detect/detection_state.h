// The state that detection carries from frame to frame and from file to file within a batch.
//
// The batch owns one (the worker thread's); only detectFrame writes it.
// A batch starts with a new one (not each file), so `runningBaseline` and `decayComplete` carry
// into the next file of a batch, while `triggerState` restarts at frame 1 of every file.
#pragma once

#include <cstdint>

namespace mv {

inline constexpr float kNoBaseline = 1e30f;  // runningBaseline before any level is established

// States of the trigger automaton.
inline constexpr int32_t kTriggerIdle = 0;
inline constexpr int32_t kTriggerAbove = 1;      // a run beyond the level has started
inline constexpr int32_t kTriggerConfirmed = 2;  // only within the confirming step
inline constexpr int32_t kTriggerRefractory = 3;

struct DetectionState {
    float runningBaseline = kNoBaseline;  // pA; last baseline level established by detection
    int32_t decayComplete = 1;            // 1: the next event starts as Type I; 0: as Type III
    int32_t triggerState = kTriggerIdle;
};

// The first step of every detectFrame call: the trigger automaton's reset at frame 1 of a file.
void beginFrameState(DetectionState& state, int frameNumber);

}  // namespace mv

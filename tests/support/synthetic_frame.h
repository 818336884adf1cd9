// A synthetic frame of membrane current with postsynaptic currents of known times and sizes, and
// its derivative, laid out as the frame reader delivers one (200 samples of lead-in, the frame,
// 2048 of look-ahead).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "recording/unit_labels.h"

namespace mv::test {

struct SyntheticEvent {
    float timeMs = 0.0f;         // onset, from the frame's first sample
    float amplitudePa = -30.0f;  // peak, negative for inward currents
};

struct SyntheticFrame {
    FrameTraces traces;
    std::vector<double> timeAxis;  // ms of each frame sample, from 0
    UnitLabels unitLabels{{"pA", "pA / ms"}};
    FrameGeometry geometry;  // one frame of the samples, at the interval
};

// `samples` samples every `intervalMs`: a baseline of `baselinePa` with +-1 pA of deterministic
// noise, plus each event as a difference of exponentials (rise 0.5 ms, decay 5 ms) scaled to its
// amplitude; the derivative over `diffWindowMs` as the frame reader computes it.
SyntheticFrame makeSyntheticFrame(int samples, float intervalMs,
                                  std::span<const SyntheticEvent> events, float baselinePa = 0.0f,
                                  float diffWindowMs = 2.0f, uint32_t seed = 1);

// Sets display limits in `params` that enclose the current and derivative of `frame`.
void useSyntheticFrame(DetectParams& params, const SyntheticFrame& frame, float intervalMs);

}  // namespace mv::test

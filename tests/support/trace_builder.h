// Test currents for detection on top of the synthetic-event generator: the closed-form shape
// measures of a postsynaptic current, and the cutting of a synthetic recording into analysed
// stretches exactly as the frame reader delivers them for a file read without filter, baseline
// shift or scaling (so that the derivative is the frame reader's backward difference, bit for
// bit).
#pragma once

#include <cstddef>
#include <vector>

#include "recording/frame_traces.h"
#include "synth/synthetic_events.h"

namespace mv::test {

// The shape of an event on a continuous time axis, found by bisection to 1e-12 ms: times after
// its onset, charge as the integral of the excursion to infinity.
struct PscShape {
    double peakMs = 0.0;
    double rise1090Ms = 0.0;
    double width25Ms = 0.0;    // width at 75 % of the amplitude
    double halfWidthMs = 0.0;  // width at 50 %
    double width90Ms = 0.0;    // width at 10 %
    double chargePaMs = 0.0;
};
PscShape pscShape(const SyntheticEvent& e);

// Fills `traces` (allocated to frameSamples + 2248 when its size differs) with frame
// `frameNumber` (from 1) of `recording`: 200 samples of lead-in, the frame, 2048 of look-ahead;
// frame 1's lead-in holds its first sample and positions past the recording hold 0, as the frame
// reader does; then differentiates with the frame reader's own step.
void loadFrame(const std::vector<float>& recording, int frameSamples, int frameNumber, float dtMs,
               float diffWindowMs, FrameTraces& traces);

}  // namespace mv::test

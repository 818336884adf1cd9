// Analytic test currents for detection: postsynaptic currents of known shape (difference of
// exponentials or alpha function) on a flat baseline with seeded Gaussian noise, and the cutting
// of such a recording into analysed stretches exactly as the frame reader delivers them for a
// file read without filter, baseline shift or scaling (so that the derivative is the frame
// reader's backward difference, bit for bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recording/frame_traces.h"

namespace mv::test {

// One postsynaptic current. With riseTauMs < decayTauMs the shape is the difference of
// exponentials exp(-t/decayTau) - exp(-t/riseTau); with equal time constants it is the alpha
// function (t/tau) exp(1 - t/tau). Either is scaled so that its peak excursion is amplitudePa.
struct Psc {
    double startMs = 0.0;      // the current leaves the baseline here (recording time)
    double amplitudePa = 0.0;  // signed: negative for an inward current
    double riseTauMs = 0.5;
    double decayTauMs = 5.0;
};

// The excursion of `psc` at recording time tMs; 0 before its start.
double pscCurrent(const Psc& psc, double tMs);

// The shape on a continuous time axis, found by bisection to 1e-12 ms: times after the start.
struct PscShape {
    double peakMs = 0.0;
    double rise1090Ms = 0.0;
    double width25Ms = 0.0;    // width at 75 % of the amplitude
    double halfWidthMs = 0.0;  // width at 50 %
    double width90Ms = 0.0;    // width at 10 %
    double chargePaMs = 0.0;   // integral of the excursion to infinity
};
PscShape pscShape(const Psc& psc);

struct CurrentPlan {
    int samples = 0;
    float dtMs = 0.05f;
    double baselinePa = 0.0;
    double noiseSdPa = 0.0;
    uint64_t seed = 1;
    std::vector<Psc> pscs;
};

// The recording: sample i (time i x dt) = baseline + sum of the PSCs + noise, as 32-bit reals.
// The noise is Box-Muller over mt19937_64, so it is the same on every platform.
std::vector<float> buildCurrent(const CurrentPlan& plan);

// Fills `traces` (allocated to frameSamples + 2248 when its size differs) with frame
// `frameNumber` (from 1) of `recording`: 200 samples of lead-in, the frame, 2048 of look-ahead;
// frame 1's lead-in holds its first sample and positions past the recording hold 0, as the frame
// reader does; then differentiates.
void loadFrame(const std::vector<float>& recording, int frameSamples, int frameNumber, float dtMs,
               float diffWindowMs, FrameTraces& traces);

// The frame reader's derivative: k = trunc(diffWindowMs / dt + 0.5), h = k x dt as a 32-bit
// real, D[i] = (I[i] - I[i - k]) / h for i >= k, D[0 .. k - 1] = 0.
void differentiate(FrameTraces& traces, float dtMs, float diffWindowMs);

}  // namespace mv::test

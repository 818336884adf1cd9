// The trigger level proposed from the noise of the derivative.
//
// False-trigger model: the trigger automaton (a run of m + 1 samples beyond the level, re-armed
// below 80 % of it) is run on the quiet stretches of the derivative alone, at levels of 0.25 to
// 6 noise SDs, in the direction opposite to the events: noise crosses both ways alike, while
// events too small to be left out of the quiet stretches cross only their own way and, counted
// as false triggers, made the proposal far too strict at low signal-to-noise ratios. The count of
// triggers per minute of quiet stretch at each level is the measured false-trigger rate. Since the
// rates that matter (about one a minute) are too rare to count in a short recording, ln(rate) is
// fitted against level² (a Gaussian tail, as the crossing rate of filtered Gaussian noise falls)
// over the levels of at least kFitFromSd with 10 or more triggers, weighted by their counts, and
// the proposal is the lowest level, in steps of 0.05 SD, whose fitted rate is below the target.
#pragma once

#include <vector>

#include "quality/noise_estimate.h"

namespace mv {

struct FalseTriggerModel {
    std::vector<float> levelsSd;  // levels in noise SDs
    std::vector<int> counts;      // triggers on the quiet stretches at each level
    double quietMinutes = 0.0;
    bool fitted = false;  // false: too few triggers to fit; the proposal is the floor level
    double intercept = 0.0, slope = 0.0;  // ln(rate per minute) = intercept + slope × level²
    double ratePerMinute(double levelSd) const;
};

struct TriggerProposal {
    float diffTrigger = 0.0f;     // signed pA/ms: the polarity's sign times the level
    float levelSd = 0.0f;         // the level in noise SDs
    double falsePerMinute = 0.0;  // expected false triggers per minute at the level
    float startLevelPct = 20.0f;  // puts the start level near one noise SD
    int triggerRun = 0;           // m, samples
    FalseTriggerModel model;
};

inline constexpr float kFloorLevelSd = 3.0f;  // used when the model cannot be fitted
inline constexpr float kFitFromSd = 1.5f;     // the tail: lower levels bend the fit

// Counts the triggers the automaton gives on the quiet samples of `derivative` for level `thr`
// (pA/ms, >= 0) in direction `sign`, with runs of m + 1 samples; the state resets at every gap.
int countQuietTriggers(const std::vector<float>& derivative, const std::vector<uint8_t>& quiet,
                       int sign, float thr, int m);

// The proposal for events of direction `sign` (-1 or +1) and "Duration of trigger (ms)"
// `triggerDurationMs`, aiming at fewer than `targetPerMinute` false triggers; the triggers are
// counted in direction -`sign` where `counted` is 1.
TriggerProposal proposeTrigger(const std::vector<float>& derivative, const NoiseEstimate& noise,
                               const std::vector<uint8_t>& counted, int sign,
                               float sampleIntervalMs, float triggerDurationMs,
                               double targetPerMinute = 1.0);

}  // namespace mv

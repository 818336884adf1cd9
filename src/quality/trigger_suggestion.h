// The trigger suggestion for a recording: noise of the derivative as detection computes it,
// polarity of the events, and the proposed "Diff. trigger ([+-]pa/ms)" and "% trig. level to
// mark event start" for the "Duration of trigger (ms)" in effect, or for half the
// differentiation window when the duration in effect is too long for events to meet it.
#pragma once

#include <memory>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/work_progress.h"
#include "quality/rig_noise.h"
#include "quality/polarity.h"
#include "quality/method_choice.h"
#include "quality/trigger_proposal.h"

namespace mv {

inline constexpr double kMinRecordingMs = 10000.0;  // shorter recordings are refused
inline constexpr double kMinQuietFraction = 0.05;   // of the recording, at least
// A trigger duration beyond this share of the differentiation window is replaced by half the
// window: the derivative is the difference of the current over that window, so the slope of
// an event stays beyond a level for less than the window (the part of it the rise takes to
// reach the level is lost), and a duration as long as the window misses most small events.
inline constexpr float kMaxDurationShare = 0.75f;

struct TriggerSuggestion {
    double recordingMs = 0.0;
    float sampleIntervalMs = 0.0f;
    // The noise of the derivative from the side of its distribution the events do not reach
    // (tailSpread): at low signal-to-noise ratios events too small to be left out widen the
    // other side.
    float derivativeMedian = 0.0f;  // pA/ms
    float derivativeSd = 0.0f;      // pA/ms
    double quietFraction = 0.0;
    int iterations = 0;
    float currentSd = 0.0f;  // pA, robust, of the unfiltered current
    NoiseSpectrum spectrum;  // of the unfiltered current: mains hum, low-frequency colour
    // With hum found and not removed in effect: the suggestion again with it removed at
    // `mainsHz` (the mains frequency the line is within 0.5 Hz of, else the line's own).
    std::shared_ptr<const TriggerSuggestion> withoutHum;
    float mainsHz = 0.0f;
    PolarityDecision polarity;
    int sign = -1;                    // direction proposed
    bool signFromParameters = false;  // polarity undecided: the trigger in effect gives it
    float durationInEffectMs = 0.0f;  // "Duration of trigger (ms)" in effect
    float durationMs = 0.0f;          // the one the proposal is for
    bool durationChanged = false;     // durationMs is proposed as well
    TriggerProposal proposal;
    // The detection method the noise calls for, each method's threshold measured on noise
    // alone (only on the suggestion whose values are saved: `withoutHum` when there is one).
    MethodChoice method;
};

// Reads `path` with the parameters `inEffect`. False with `error` saying what is missing when
// the recording cannot be read, is shorter than 10 s, or has quiet stretches on less than 5 % of
// its length. The reader's own reports go to `host`. When it finds mains hum that `inEffect`
// does not remove, it suggests again with the hum removed (`withoutHum`). `progress` is told the
// share of the work done.
bool suggestTrigger(const DetectParams& inEffect, const std::string& path, TriggerSuggestion& out,
                    std::string& error, Host& host, const WorkProgress& progress = {});

}  // namespace mv

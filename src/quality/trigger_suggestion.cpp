#include "quality/trigger_suggestion.h"

#include <cmath>

#include "base/number_format.h"
#include "quality/noise_estimate.h"
#include "quality/recording_trace.h"

namespace mv {

namespace {

constexpr float kLeaveOutBeforeMs = 1.0f;
constexpr float kLeaveOutAfterMs = 10.0f;  // beyond the differentiation window
// A quarter of the one false trigger a minute the proposal must stay under, for the error of the
// fitted tail: on white noise a level fitted for 0.5 a minute gave 7 triggers in 5 minutes where
// the fit said 1.9; at 0.25 a minute 20 minutes gave 4 where it said 4.1.
constexpr double kTargetFalsePerMinute = 0.25;

}  // namespace

bool suggestTrigger(const DetectParams& inEffect, const std::string& path, TriggerSuggestion& out,
                    std::string& error, Host& host) {
    RecordingTrace trace;
    if (!readRecordingTrace(inEffect, path, false, true, trace, error, host)) return false;
    out = TriggerSuggestion{};
    out.recordingMs = trace.durationMs();
    out.sampleIntervalMs = trace.sampleIntervalMs;
    if (out.recordingMs < kMinRecordingMs) {
        error = path + ": the recording is too short for a noise estimate (" +
                formatSignificant(static_cast<float>(out.recordingMs / 1000.0), 3) +
                " s; at least 10 s needed)";
        return false;
    }
    const NoiseEstimate noise =
        estimateNoise(trace.derivative, trace.sampleIntervalMs, kLeaveOutBeforeMs,
                      inEffect.diffWindowMs + kLeaveOutAfterMs);
    out.derivativeMedian = noise.median;
    out.derivativeSd = noise.sd;
    out.quietFraction = noise.quietFraction;
    out.iterations = noise.iterations;
    if (!(noise.sd > 0.0f) || noise.quietFraction < kMinQuietFraction) {
        error = path +
                ": no quiet stretch: events or excursions cover the whole recording, so "
                "the noise cannot be measured";
        return false;
    }
    const int window =
        static_cast<int>(std::lround(inEffect.diffWindowMs / trace.sampleIntervalMs));
    out.polarity = decidePolarity(trace.derivative, noise, window);
    out.sign = out.polarity.sign;
    if (out.sign == 0) {
        out.sign = inEffect.diffTrigger < 0.0f ? -1 : 1;
        out.signFromParameters = true;
    }
    out.durationInEffectMs = inEffect.triggerDurationMs;
    out.durationMs = inEffect.triggerDurationMs;
    if (inEffect.triggerDurationMs > kMaxDurationShare * inEffect.diffWindowMs) {
        out.durationMs = 0.5f * inEffect.diffWindowMs;
        out.durationChanged = true;
    }
    out.proposal = proposeTrigger(trace.derivative, noise, noise.quiet, out.sign,
                                  trace.sampleIntervalMs, out.durationMs, kTargetFalsePerMinute);
    RecordingTrace raw;
    if (!readRecordingTrace(inEffect, path, true, false, raw, error, host)) return false;
    out.currentSd = currentNoiseSd(raw.current, noise.quiet, raw.sampleIntervalMs);
    return true;
}

}  // namespace mv

#include "quality/trigger_suggestion.h"

#include <algorithm>

#include <cmath>

#include "base/number_format.h"
#include "quality/noise_estimate.h"
#include "quality/trace_sample.h"

namespace mv {

namespace {

constexpr float kLeaveOutBeforeMs = 1.0f;
constexpr float kLeaveOutAfterMs = 10.0f;  // beyond the differentiation window
// Around the joins of a sampled recording's stretches: the current's 5 ms running mean.
constexpr float kJoinMs = 5.0f;
// Below the one false trigger a minute the proposal must stay under, for the error of a tail
// fitted to a minute or two of noise: on white noise a level fitted for 1 a minute from 2
// minutes gave 1.27 detections a minute over 30 minutes of noise alone, one fitted for 0.8 gave
// 0.9 to 1.1 (the level moves in steps of 0.05 SD).
constexpr double kTargetFalsePerMinute = 0.8;

// The shares of the work done at the end of each step, as measured on a 60-minute 20 kHz
// recording (17 s on a loaded machine): the filtered read with its derivative 5.5 s, the noise
// and polarity 4.1 s, the proposal 4.0 s, the raw read 3.2 s, the spectrum 0.1 s; the rest
// measures the other methods (or suggests again without the hum).
constexpr double kShareTrace = 0.32;
constexpr double kShareNoise = 0.55;
constexpr double kShareProposal = 0.78;
constexpr double kShareRaw = 0.96;
constexpr double kShareSpectrum = 0.97;

// The mains frequency a hum line at `hz` stands for: 50 or 60 Hz within 0.5 Hz, else the line's
// own (hundredths of a hertz, as a parameter file holds it).
float mainsFor(float hz) {
    if (std::abs(hz - 50.0f) <= 0.5f) return 50.0f;
    if (std::abs(hz - 60.0f) <= 0.5f) return 60.0f;
    return std::round(hz * 100.0f) / 100.0f;
}

}  // namespace

bool suggestTrigger(const DetectParams& inEffect, const std::string& path, TriggerSuggestion& out,
                    std::string& error, Host& host, const WorkProgress& progress) {
    TraceSample trace;
    if (!readTraceSample(inEffect, path, false, true, trace, error, host,
                         progressPart(progress, 0.0, kShareTrace))) {
        return false;
    }
    out = TriggerSuggestion{};
    out.recordingMs = trace.durationMs();
    out.sampleIntervalMs = trace.sampleIntervalMs;
    if (out.recordingMs < kMinRecordingMs) {
        error = path + ": the recording is too short for a noise estimate (" +
                formatSignificant(static_cast<float>(out.recordingMs / 1000.0), 3) +
                " s; at least 10 s needed)";
        return false;
    }
    const std::vector<float>& derivative = trace.values;
    NoiseEstimate noise = estimateNoise(derivative, trace.sampleIntervalMs, kLeaveOutBeforeMs,
                                        inEffect.diffWindowMs + kLeaveOutAfterMs);
    const auto join = static_cast<size_t>(std::ceil(kJoinMs / trace.sampleIntervalMs));
    leaveOutJoins(noise.quiet, trace, join, join);
    out.quietFraction = noise.quietFraction;
    out.iterations = noise.iterations;
    const auto [low, high] = std::minmax_element(derivative.begin(), derivative.end());
    if (low == derivative.end() || !(*high > *low)) {
        error = path +
                ": the recording is flat (every sample the same, or none finite), so the noise "
                "cannot be measured";
        return false;
    }
    if (!(noise.sd > 0.0f) || noise.quietFraction < kMinQuietFraction) {
        error = path +
                ": no quiet stretch: events or excursions cover the whole recording, so "
                "the noise cannot be measured";
        return false;
    }
    const int window =
        static_cast<int>(std::lround(inEffect.diffWindowMs / trace.sampleIntervalMs));
    out.polarity = decidePolarity(derivative, noise, window);
    out.sign = out.polarity.sign;
    if (out.sign == 0) {
        out.sign = inEffect.diffTrigger < 0.0f ? -1 : 1;
        out.signFromParameters = true;
    }
    // The unit of the levels, from the side of the distribution the events do not reach.
    NoiseEstimate levelNoise = noise;
    const RobustSpread away = tailSpread(derivative, noise.quiet, -out.sign);
    if (away.sd > 0.0f) {
        levelNoise.median = away.median;
        levelNoise.sd = away.sd;
    }
    out.derivativeMedian = levelNoise.median;
    out.derivativeSd = levelNoise.sd;
    out.durationInEffectMs = inEffect.triggerDurationMs;
    out.durationMs = inEffect.triggerDurationMs;
    if (inEffect.triggerDurationMs > kMaxDurationShare * inEffect.diffWindowMs) {
        out.durationMs = 0.5f * inEffect.diffWindowMs;
        out.durationChanged = true;
    }
    tellProgress(progress, kShareNoise);
    out.proposal = proposeTrigger(derivative, levelNoise, noise.quiet, out.sign,
                                  trace.sampleIntervalMs, out.durationMs, kTargetFalsePerMinute);
    tellProgress(progress, kShareProposal);
    release(trace);
    TraceSample raw;
    if (!readTraceSample(inEffect, path, true, false, raw, error, host,
                         progressPart(progress, kShareProposal, kShareRaw))) {
        return false;
    }
    out.currentSd = currentNoiseSd(raw.values, noise.quiet, raw.sampleIntervalMs);
    out.spectrum = examineNoiseSpectrum(raw.values, noise.quiet, raw.sampleIntervalMs);
    release(raw);
    noise = levelNoise = NoiseEstimate{};
    tellProgress(progress, kShareSpectrum);
    if (out.spectrum.hum.found && !isYes(inEffect.detector.humRemoval)) {
        // The trigger then comes from the derivative as the run will compute it, without the hum.
        DetectParams humless = inEffect;
        humless.detector.humRemoval = 'Y';
        humless.detector.mainsHz = mainsFor(out.spectrum.hum.frequencyHz);
        auto again = std::make_shared<TriggerSuggestion>();
        std::string ignored;
        if (suggestTrigger(humless, path, *again, ignored, host,
                           progressPart(progress, kShareSpectrum, 1.0))) {
            out.withoutHum = std::move(again);
            out.mainsHz = humless.detector.mainsHz;
        }
    }
    if (!out.withoutHum) {
        out.method =
            chooseMethod(inEffect, path, out, host, progressPart(progress, kShareSpectrum, 1.0));
    }
    tellProgress(progress, 1.0);
    return true;
}

}  // namespace mv

/*
 * Checks how well the detector finds events of a known shape and size. The recording is analysed,
 * its stored samples outside the detected events give the current noise, and the detected events
 * are averaged into a shape. Events of that shape are planned away from the detections, added to a
 * temporary copy of the file, and the copy is analysed with the same parameters so that the two
 * analyses can be scored against each other. The order matters: the noise sets the amplitude
 * range, the shape and range set the plan, and the plan sets the patches. The first step that
 * cannot go on sets the error text or passes on its callee's, and may leave the result partly
 * filled.
 */
#include "quality/recording_validation.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/number_format.h"
#include "quality/average_event.h"
#include "quality/injection.h"
#include "quality/noise_estimate.h"
#include "quality/recording_analysis.h"
#include "quality/recording_windows.h"
#include "quality/trace_sample.h"
#include "recording/channel_copy.h"
#include "quality/trigger_suggestion.h"

namespace mv {

namespace {

constexpr double kQuietBeforeMs = 5.0;
constexpr double kQuietAfterMs = 20.0;
// With kValidationBins at 8 this asks for at least 80 placed events, unless fewer were requested.
constexpr int kMinPerBin = 10;

// 1 outside the stretches from kQuietBeforeMs before to kQuietAfterMs after each detection.
std::vector<uint8_t> quietOutsideEvents(const RecordingAnalysis& a, const TraceSample& sample,
                                        float dt) {
    std::vector<uint8_t> quiet(sample.values.size(), 1);
    for (const DetectedEvent& e : a.events) {
        // Rounding down here and up below widens the masked stretch to whole samples: at dt = 0.5
        // ms an event at 100 ms gives positions 190 to 240. An event in the first 5 ms gives a
        // negative start, which is passed on unclamped.
        const auto from = static_cast<int64_t>(std::floor((e.timeMs - kQuietBeforeMs) / dt));
        const auto to = static_cast<int64_t>(std::ceil((e.timeMs + kQuietAfterMs) / dt));
        clearPositions(quiet, sample, from, to);
    }
    return quiet;
}

// A fresh private directory for the copy, removed with its content at the end of the scope.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "morvelan-validate-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so the path is taken from the pattern
        // after the call. On failure the path stays empty, which is what the caller tests.
        if (!ec && mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing from
        // a destructor.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    // A copy would own the same directory and remove it while the other still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace

bool validateRecording(const DetectParams& inEffect, const std::string& path,
                       const ValidationOptions& options, ValidationResult& out, std::string& error,
                       Host& host) {
    out = ValidationResult{};
    out.seed = options.seed;
    RecordingAnalysis original;
    if (!analyseRecording(inEffect, path, original, error, host)) return false;
    RecordingOpenError why;
    std::optional<Recording> recording = Recording::open(path, why);
    if (!recording) {
        error = "cannot read " + path;
        return false;
    }
    // The check plants events into the file's own bytes, which only an ABF file lays out as
    // plain samples.
    if (!recording->format().analysed.empty()) {
        error = path + ": the injection check reads ABF files only (this is " +
                recording->format().name + ")";
        return false;
    }
    DetectParams stored = inEffect;  // the samples as the file holds them
    // Changed in this copy of the parameters alone: both analyses still run with inEffect, so a
    // hum removal set there applies to the original and the injected copy alike.
    stored.detector.humRemoval = 'N';
    TraceSample sample;
    if (!readTraceSample(stored, path, true, false, sample, error, host)) return false;
    const float dt = sample.sampleIntervalMs;
    const double durationMs = sample.durationMs();
    out.durationMin = durationMs / 60000.0;
    if (durationMs < kMinRecordingMs) {
        error = path + ": the recording is too short for the injection check (" +
                formatSignificant(static_cast<float>(durationMs / 1000.0), 3) +
                " s; at least 10 s needed)";
        return false;
    }
    const std::vector<float>& current = sample.values;
    if (std::none_of(current.begin(), current.end(), [](float v) { return std::isfinite(v); })) {
        error = path + ": the recording holds no finite sample, so the noise cannot be measured";
        return false;
    }
    std::vector<uint8_t> quiet = quietOutsideEvents(original, sample, dt);
    leaveOutJoins(quiet, sample, static_cast<size_t>(std::ceil(kQuietBeforeMs / dt)),
                  static_cast<size_t>(std::ceil(kQuietBeforeMs / dt)));
    const auto quietCount = std::count(quiet.begin(), quiet.end(), 1);
    // The fraction is taken of the whole trace, after both the events and the joins have been
    // masked.
    if (static_cast<double>(quietCount) < kMinQuietFraction * static_cast<double>(current.size())) {
        error = path +
                ": no quiet stretch: detected events cover the whole recording, so the "
                "noise cannot be measured";
        return false;
    }
    out.noiseSdPa = currentNoiseSd(current, quiet, dt);
    // `current` refers to the sample's values, so the noise has to be measured before this point.
    release(sample);
    quiet = {};
    // The negated comparison turns away NaN as well as zero.
    if (!(out.noiseSdPa > 0.0f) || !std::isfinite(out.noiseSdPa)) {
        error = path + ": the recording is flat: its quiet stretches hold no noise to measure";
        return false;
    }
    // The direction of the detected events, or of the trigger when there are none.
    int inward = 0;
    float largest = 0.0f;
    for (const DetectedEvent& e : original.events) {
        inward += e.amplitudePa < 0.0f ? 1 : 0;
        largest = std::max(largest, std::abs(e.amplitudePa));
    }
    // Majority vote, with a tie going to inward: 2 inward events of 4 give 4 >= 4, hence -1.
    const int sign = original.events.empty()
                         ? (inEffect.diffTrigger < 0.0f ? -1 : 1)
                         : (2 * inward >= static_cast<int>(original.events.size()) ? -1 : 1);
    // Read around each event on demand: the whole trace is never held.
    const RecordingWindows windows(*recording,
                                   static_cast<int64_t>(std::lround(kAverageAfterMs / dt)));
    out.shape = averageEvent(windows, dt, original.events, sign, AverageOptions{});
    out.shapeName = out.shape.name;
    out.trueRiseMs = riseTime1090Ms(out.shape.riseTauMs, out.shape.decayTauMs);
    const float low = 0.5f * out.noiseSdPa;
    // The largest detection sets the top of the range if it exceeds twice the noise SD, otherwise
    // 20 SD does. With a noise of 2 pA, low is 1 pA; a largest event of 30 pA gives high = 30, one
    // of 3 pA gives high = 40.
    const float high = largest > 4.0f * low ? largest : 20.0f * out.noiseSdPa;
    const int count = options.events > 0 ? options.events : kValidationBins * kEventsPerBin;
    out.plan = planInjection(original, durationMs, out.shape, low, high, kValidationBins, count,
                             options.seed);
    const int placed = static_cast<int>(out.plan.events.size());
    // The plan may place fewer events than requested. Of 400 requested, 90 placed are enough; of
    // 40 requested, all 40 must find room.
    if (placed < std::min(count, kValidationBins * kMinPerBin)) {
        error = path + ": every part of the recording holds events: room for only " +
                std::to_string(placed) + " injected events " +
                formatSignificant(static_cast<float>(out.plan.spacingMs), 3) +
                " ms away from any detection, at least " +
                std::to_string(std::min(count, kValidationBins * kMinPerBin)) + " needed";
        return false;
    }
    const std::vector<ChannelPatch> patches =
        injectedPatches(out.plan, out.shape, static_cast<size_t>(sample.recordingSamples), dt);
    // Lives until the function returns, so the copy is removed on success and on each failure
    // below.
    ScratchDir scratch;
    if (scratch.path.empty()) {
        error = "cannot create a temporary directory for the copy of " + path;
        return false;
    }
    // The copy can keep the original's file name because it has a directory to itself.
    const std::string copyPath = (scratch.path / std::filesystem::path(path).filename()).string();
    if (!writePatchedCopy(*recording, patches, copyPath, error)) return false;
    RecordingAnalysis copy;
    if (!analyseRecording(inEffect, copyPath, copy, error, host)) return false;
    // Scoring comes last because it needs both analyses and receives the result with plan, shape
    // and noise already filled in.
    scoreValidation(original, copy, out);
    return true;
}

}  // namespace mv

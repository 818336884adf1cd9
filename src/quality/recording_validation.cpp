#include "quality/recording_validation.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/number_format.h"
#include "quality/average_event.h"
#include "quality/injection.h"
#include "quality/noise_estimate.h"
#include "quality/recording_analysis.h"
#include "quality/recording_trace.h"
#include "quality/trigger_suggestion.h"

namespace mv {

namespace {

constexpr double kQuietBeforeMs = 5.0;
constexpr double kQuietAfterMs = 20.0;
constexpr int kMinPerBin = 10;

// 1 outside the stretches from kQuietBeforeMs before to kQuietAfterMs after each detection.
std::vector<uint8_t> quietOutsideEvents(const RecordingAnalysis& a, size_t n, float dt) {
    std::vector<uint8_t> quiet(n, 1);
    for (const DetectedEvent& e : a.events) {
        const auto from = static_cast<int64_t>(std::floor((e.timeMs - kQuietBeforeMs) / dt));
        const auto to = static_cast<int64_t>(std::ceil((e.timeMs + kQuietAfterMs) / dt));
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, n); ++i) {
            quiet[static_cast<size_t>(i)] = 0;
        }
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
        if (!ec && mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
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
    SampleLayout layout;
    float dt = 0.0f;
    std::string bytes;
    if (!readSampleLayout(inEffect, path, layout, dt, error, host) ||
        !readWholeFile(path, bytes, error)) {
        return false;
    }
    const std::vector<float> current = decodeChannel(bytes, layout);
    const double durationMs = static_cast<double>(current.size()) * dt;
    out.durationMin = durationMs / 60000.0;
    if (durationMs < kMinRecordingMs) {
        error = path + ": the recording is too short for the injection check (" +
                formatSignificant(static_cast<float>(durationMs / 1000.0), 3) +
                " s; at least 10 s needed)";
        return false;
    }
    if (std::none_of(current.begin(), current.end(), [](float v) { return std::isfinite(v); })) {
        error = path + ": the recording holds no finite sample, so the noise cannot be measured";
        return false;
    }
    const std::vector<uint8_t> quiet = quietOutsideEvents(original, current.size(), dt);
    const auto quietCount = std::count(quiet.begin(), quiet.end(), 1);
    if (static_cast<double>(quietCount) < kMinQuietFraction * static_cast<double>(current.size())) {
        error = path +
                ": no quiet stretch: detected events cover the whole recording, so the "
                "noise cannot be measured";
        return false;
    }
    out.noiseSdPa = currentNoiseSd(current, quiet, dt);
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
    const int sign = original.events.empty()
                         ? (inEffect.diffTrigger < 0.0f ? -1 : 1)
                         : (2 * inward >= static_cast<int>(original.events.size()) ? -1 : 1);
    out.shape = averageEvent(current, dt, original, sign);
    out.shapeName = out.shape.name;
    out.trueRiseMs = riseTime1090Ms(out.shape.riseTauMs, out.shape.decayTauMs);
    const float low = 0.5f * out.noiseSdPa;
    const float high = largest > 4.0f * low ? largest : 20.0f * out.noiseSdPa;
    const int count = options.events > 0 ? options.events : kValidationBins * kEventsPerBin;
    out.plan = planInjection(original, durationMs, out.shape, low, high, kValidationBins, count,
                             options.seed);
    const int placed = static_cast<int>(out.plan.events.size());
    if (placed < std::min(count, kValidationBins * kMinPerBin)) {
        error = path + ": every part of the recording holds events: room for only " +
                std::to_string(placed) + " injected events " +
                formatSignificant(static_cast<float>(out.plan.spacingMs), 3) +
                " ms away from any detection, at least " +
                std::to_string(std::min(count, kValidationBins * kMinPerBin)) + " needed";
        return false;
    }
    for (const ChannelPatch& patch : injectedPatches(out.plan, out.shape, current.size(), dt)) {
        addToChannel(bytes, layout, patch);
    }
    ScratchDir scratch;
    if (scratch.path.empty()) {
        error = "cannot create a temporary directory for the copy of " + path;
        return false;
    }
    const std::string copyPath = (scratch.path / std::filesystem::path(path).filename()).string();
    if (!writeWholeFile(copyPath, bytes, error)) return false;
    RecordingAnalysis copy;
    if (!analyseRecording(inEffect, copyPath, copy, error, host)) return false;
    scoreValidation(original, copy, out);
    return true;
}

}  // namespace mv

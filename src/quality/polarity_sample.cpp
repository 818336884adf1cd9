/*
 * Judges a recording's polarity from a limited number of its frames. The frames' derivatives are
 * joined into one trace, its noise is estimated, and both go to decidePolarity. Each step that
 * yields nothing to work on ends in the undecided default.
 */
#include "quality/polarity_sample.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "quality/noise_estimate.h"
#include "quality/open_for_analysis.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"

namespace mv {

namespace {

// As the suggestion leaves them out around excursions.
constexpr float kLeaveOutBeforeMs = 1.0f;
constexpr float kLeaveOutAfterMs = 10.0f;

}  // namespace

PolarityDecision samplePolarity(const DetectParams& params, const std::string& path, Host& host) {
    DetectParams p = params;
    std::string error;
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return {};
    const FrameGeometry& g = opened->geometry;
    if (g.frameCount < 1 || g.frameSamples < 1) return {};
    const int64_t recorded = opened->recording.sampleCount();
    // Whole frames only: frames of 20000 samples give 1048576 / 20000 = 52 of them, or all frames
    // if the recording has fewer.
    const int wanted = static_cast<int>(
        std::clamp<int64_t>(kPolaritySampleSamples / g.frameSamples, 1, g.frameCount));
    std::vector<float> derivative;
    derivative.reserve(static_cast<size_t>(wanted) * static_cast<size_t>(g.frameSamples));
    FrameTraces traces;
    traces.allocate(g.readSamples);
    for (int i = 0; i < wanted; ++i) {
        // Evenly spread: the i-th of `wanted` stretches of the frame list's length.
        const int frame = 1 + static_cast<int>(static_cast<int64_t>(i) * g.frameCount / wanted);
        // A frame that fails to read is left out; the decision needs no continuous time axis.
        if (!ReadFrame(opened->recording, g, p, frame, traces)) continue;
        const int64_t start = static_cast<int64_t>(frame - 1) * g.frameSamples;
        // The last frame can reach past the recorded samples, so only its recorded part counts.
        // Frames are visited in ascending order, so once nothing is left, later ones have nothing
        // either.
        const int n = static_cast<int>(std::min<int64_t>(g.frameSamples, recorded - start));
        if (n <= 0) break;
        derivative.insert(derivative.end(), traces.derivativeAt, traces.derivativeAt + n);
    }
    if (derivative.empty()) return {};
    const NoiseEstimate noise = estimateNoise(derivative, g.sampleIntervalMs, kLeaveOutBeforeMs,
                                              p.diffWindowMs + kLeaveOutAfterMs);
    if (!(noise.sd > 0.0f)) return {};
    // The differentiation window in samples: 0.5 ms at 0.05 ms per sample merges runs across 10
    // samples.
    const int window = static_cast<int>(std::lround(p.diffWindowMs / g.sampleIntervalMs));
    return decidePolarity(derivative, noise, window);
}

}  // namespace mv

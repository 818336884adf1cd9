// The analysed channel of a recording as detection sees it, read through the run's reader frame
// by frame: the whole of a recording of up to kSampleBudget samples, and of a longer one
// kSampleStretches stretches of whole frames spread evenly over it, so that the noise measures
// hold the same memory and take the same time whatever the recording's length.
//
// Why that sample is enough: the noise of the derivative is a median absolute deviation over
// about four million samples (its relative error, about 0.8 / sqrt(N) for N independent
// samples, stays under 0.1 % even when filtering leaves one sample in fifty independent); the
// false-trigger model counts triggers over the sample's quiet minutes (3.5 minutes at 20 kHz,
// where the fit wants a minute or two); the hum search averages 16 periodograms of at most
// 2^18 samples whatever the length (each bin's estimate has a relative SD of 1 / sqrt(16)), and
// with 16 stretches of at least 2^18 samples each periodogram is one stretch; the colour takes
// its 256 segments of 0.2 s from the first quiet ones. Sixteen stretches spread from the first
// frame to the last follow noise that changes over the recording at sixteen points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/work_progress.h"

namespace mv {

inline constexpr int64_t kSampleBudget = int64_t{1} << 22;  // samples read at most (about)
inline constexpr int kSampleStretches = 16;

// One stretch of the sample: recording positions [position, position + length) at
// values[offset ...].
struct SampleStretch {
    int64_t position = 0;
    size_t offset = 0;
    size_t length = 0;
};

struct TraceSample {
    float sampleIntervalMs = 0.0f;
    int frameSamples = 0;
    int frameCount = 0;
    int64_t recordingSamples = 0;  // positions of the whole recording that hold samples
    std::vector<float> values;     // the stretches one after the other
    std::vector<SampleStretch> stretches;
    bool whole() const { return static_cast<int64_t>(values.size()) == recordingSamples; }
    // Of the whole recording.
    double durationMs() const { return static_cast<double>(recordingSamples) * sampleIntervalMs; }
};

// Reads the sample of `path` with the parameters `inEffect` (copied; the time parameters are
// clamped on the copy as a run clamps them): the current (pA), or with `derivative` its
// derivative (pA/ms). `raw`: no filter and no baseline shift. Positions past the samples the file
// holds are dropped. False with `error` set when the file cannot be read as a recording (the
// reader's own report goes to `host`). `progress` is told the share of the sample's frames read.
bool readTraceSample(const DetectParams& inEffect, const std::string& path, bool raw,
                     bool derivative, TraceSample& out, std::string& error, Host& host,
                     const WorkProgress& progress = {});

// The frames (0-based first, count) of each stretch for a recording of `frameCount` frames of
// `frameSamples` of which `samples` positions hold samples.
struct FrameRun {
    int first = 0;
    int count = 0;
};
std::vector<FrameRun> sampledFrames(int frameSamples, int frameCount, int64_t samples);

// Sets `mask` (one entry per sample value) to 0 from `before` values ahead of to `after` values
// past each place where one stretch meets the next: the current steps there, which would read as
// low-frequency noise or as a slope.
void leaveOutJoins(std::vector<uint8_t>& mask, const TraceSample& sample, size_t before,
                   size_t after);

// Sets `mask` to 0 at the sample values of recording positions [from, to).
void clearPositions(std::vector<uint8_t>& mask, const TraceSample& sample, int64_t from,
                    int64_t to);

// Frees the values.
void release(TraceSample& sample);

}  // namespace mv

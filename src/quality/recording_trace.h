// The whole analysed channel of a recording as detection sees it: the current (pA) and its
// derivative (pA/ms) read frame by frame through the frame reader, so filter, differentiation
// window and baseline shift are exactly those of a run with the same parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/work_progress.h"
#include "recording/recording.h"

namespace mv {

// Where and how the analysed channel's samples are stored in the file.
struct SampleLayout {
    int64_t dataStart = 0;       // byte of the first sample
    int channels = 1;            // interleaved channels; the analysed one is the first of each scan
    bool real = false;           // 32-bit reals; else 16-bit counts
    float adcScale = 1.0f;       // pA per count
    float adcShift = 0.0f;       // pA added after scaling
    int64_t channelSamples = 0;  // samples of the analysed channel in the data section
};

struct RecordingTrace {
    SampleLayout layout;
    float sampleIntervalMs = 0.0f;
    int frameSamples = 0;
    int frameCount = 0;
    std::vector<float> current;     // channel position i at i × sampleIntervalMs
    std::vector<float> derivative;  // empty when not asked for
    double durationMs() const { return static_cast<double>(current.size()) * sampleIntervalMs; }
};

// Reads every frame of `path` with the parameters `inEffect` (copied; the time parameters are
// clamped on the copy as a run clamps them). `raw`: no filter and no baseline shift, the stored
// samples in pA. Positions past the recorded samples are dropped. False with `error` set when the
// file cannot be read as a recording (the reader's own report goes to `host`). `progress` is told
// the share of frames read.
bool readRecordingTrace(const DetectParams& inEffect, const std::string& path, bool raw,
                        bool withDerivative, RecordingTrace& out, std::string& error, Host& host,
                        const WorkProgress& progress = {});

// The sample layout of an opened recording.
SampleLayout sampleLayoutOf(const Recording& recording);

// The layout of `path` and its per-channel sample interval, from its header. False with `error`
// set when the file cannot be read as a recording (the reader's own report goes to `host`).
bool readSampleLayout(const DetectParams& inEffect, const std::string& path, SampleLayout& layout,
                      float& sampleIntervalMs, std::string& error, Host& host);

// The analysed channel's samples in pA, decoded from the whole file's `bytes` as the frame reader
// scales them (counts × adcScale + adcShift, reals as stored); as many as the bytes hold, at most
// layout.channelSamples.
std::vector<float> decodeChannel(const std::string& bytes, const SampleLayout& layout);

}  // namespace mv

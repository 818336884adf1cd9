/*
 * Chooses which frames of a recording to read, packs their values into one vector, and clears
 * entries in masks that run parallel to that vector. readTraceSample opens the recording, limits
 * the length to what the file holds, gets runs of frames from sampledFrames and notes for each run
 * its recording position and its offset in the vector. leaveOutJoins and clearPositions depend on
 * those pairs to find the joins and to turn recording positions into mask indices.
 */
#include "quality/trace_sample.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "quality/open_for_analysis.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "recording/sample_layout.h"

namespace mv {

namespace {

// Positions of the analysed channel whose samples the file holds in full.
int64_t samplesPresent(const Recording& recording) {
    const SampleLayout layout = sampleLayoutOf(recording);
    std::error_code ec;
    const auto size = static_cast<int64_t>(std::filesystem::file_size(recording.path(), ec));
    // Without a file size, the count from the layout stands unchecked.
    if (ec) return layout.channelSamples;
    const int64_t width = layout.real ? 4 : 2;
    // The last sample needs only its own width, not a full row of channels. With 2-byte samples,
    // two channels and 10 bytes from dataStart, (10 - 2) / 4 + 1 = 3: the samples at bytes 0, 4
    // and 8.
    const int64_t room = (size - layout.dataStart - width) / (width * layout.channels) + 1;
    return std::max<int64_t>(0, std::min(layout.channelSamples, room));
}

}  // namespace

std::vector<FrameRun> sampledFrames(int frameSamples, int frameCount, int64_t samples) {
    if (frameSamples <= 0 || frameCount <= 0 || samples <= 0) return {};
    const int64_t wholeFrames = std::min<int64_t>(frameCount, samples / frameSamples);
    // Rounded up, so a stretch holds at least 2^18 samples: frames of 1000 give 263.
    const int64_t perStretch =
        (kSampleBudget / kSampleStretches + frameSamples - 1) / frameSamples;
    // Too few whole frames would make the stretches overlap. The single run uses frameCount, not
    // wholeFrames, to keep a partly filled last frame.
    if (samples <= kSampleBudget || wholeFrames < kSampleStretches * perStretch) {
        return {{0, frameCount}};
    }
    // Whole frames only, so every stretch has the same length and a spectrum segment that
    // starts at a stretch stays inside it.
    std::vector<FrameRun> runs;
    for (int j = 0; j < kSampleStretches; ++j) {
        // The first stretch starts at frame 0 and the last ends at wholeFrames: with 72000 frames
        // and stretches of 263, the starts are 0, 4782, ... 71737.
        const int64_t first = j * (wholeFrames - perStretch) / (kSampleStretches - 1);
        runs.push_back({static_cast<int>(first), static_cast<int>(perStretch)});
    }
    return runs;
}

bool readTraceSample(const DetectParams& inEffect, const std::string& path, bool raw,
                     bool derivative, TraceSample& out, std::string& error, Host& host,
                     const WorkProgress& progress) {
    DetectParams p = inEffect;
    if (raw) {
        p.filterHz = 0.0f;
        p.autoShiftBaseline = 'N';
    }
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return false;
    const FrameGeometry& g = opened->geometry;
    // Cleared only once the recording is open, so a failed open leaves `out` as it was.
    out = TraceSample{};
    out.sampleIntervalMs = g.sampleIntervalMs;
    out.frameSamples = g.frameSamples;
    out.frameCount = g.frameCount;
    const int64_t total =
        std::min({opened->recording.sampleCount(), samplesPresent(opened->recording),
                  static_cast<int64_t>(g.frameSamples) * g.frameCount});
    out.recordingSamples = std::max<int64_t>(total, 0);
    const std::vector<FrameRun> runs = sampledFrames(g.frameSamples, g.frameCount, total);
    int64_t planned = 0;
    int plannedFrames = 0;
    for (const FrameRun& r : runs) {
        plannedFrames += r.count;
        const int64_t start = static_cast<int64_t>(r.first) * g.frameSamples;
        planned += std::clamp<int64_t>(total - start, 0,
                                       static_cast<int64_t>(r.count) * g.frameSamples);
    }
    out.values.reserve(static_cast<size_t>(planned));
    FrameTraces traces;
    traces.allocate(g.readSamples);
    int framesRead = 0;
    for (const FrameRun& r : runs) {
        SampleStretch stretch;
        stretch.position = static_cast<int64_t>(r.first) * g.frameSamples;
        stretch.offset = out.values.size();
        // ReadFrame takes frame numbers from 1, while FrameRun counts from 0.
        for (int k = r.first + 1; k <= r.first + r.count; ++k) {
            const int64_t start = static_cast<int64_t>(k - 1) * g.frameSamples;
            // The last frame may be partly filled: with 2500 samples in frames of 1000, the third
            // gives 500.
            const int n = static_cast<int>(std::min<int64_t>(g.frameSamples, total - start));
            if (n <= 0) break;
            // The values are appended even after a failed read, so that later ones keep their
            // place.
            if (!ReadFrame(opened->recording, g, p, k, traces)) host.beep();  // left unfiltered
            const float* from = derivative ? traces.derivativeAt : traces.currentAt;
            out.values.insert(out.values.end(), from, from + n);
            tellProgress(progress, static_cast<double>(++framesRead) / plannedFrames);
        }
        stretch.length = out.values.size() - stretch.offset;
        if (stretch.length > 0) out.stretches.push_back(stretch);
    }
    return true;
}

void leaveOutJoins(std::vector<uint8_t>& mask, const TraceSample& sample, size_t before,
                   size_t after) {
    for (size_t k = 1; k < sample.stretches.size(); ++k) {
        const size_t at = sample.stretches[k].offset;
        // Offsets are unsigned, so the subtraction must not go below 0.
        const size_t from = at > before ? at - before : 0;
        const size_t to = std::min(mask.size(), at + after);
        for (size_t i = from; i < to; ++i) mask[i] = 0;
    }
}

void clearPositions(std::vector<uint8_t>& mask, const TraceSample& sample, int64_t from,
                    int64_t to) {
    for (const SampleStretch& s : sample.stretches) {
        // A range that misses the stretch gives a >= b and clears nothing.
        const int64_t a = std::max(from, s.position);
        const int64_t b = std::min(to, s.position + static_cast<int64_t>(s.length));
        for (int64_t i = a; i < b; ++i) {
            const size_t at = s.offset + static_cast<size_t>(i - s.position);
            if (at < mask.size()) mask[at] = 0;
        }
    }
}

void release(TraceSample& sample) {
    // Swapping with an empty vector gives the memory back, which clear() need not do; the
    // stretches stay usable.
    std::vector<float>().swap(sample.values);
}

}  // namespace mv

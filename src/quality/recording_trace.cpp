/*
 * Brings the analysed channel of a recording into memory by two routes. readRecordingTrace goes
 * through the frame reader and joins the frames end to end, while decodeChannel takes the samples
 * directly from the file's bytes, guided by the layout sampleLayoutOf draws from the header.
 * Opening works on a copy of the caller's parameters, and when it fails only the error text is
 * set.
 */
#include "quality/recording_trace.h"

#include <algorithm>

#include "base/little_endian.h"
#include "quality/open_for_analysis.h"
#include "recording/abf_header.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"

namespace mv {

SampleLayout sampleLayoutOf(const Recording& recording) {
    const AbfHeader& h = recording.header();
    SampleLayout layout;
    layout.dataStart = abfDataStart(h);
    // At least 1, since decodeChannel divides by a stride built from this count.
    layout.channels = h.nADCNumChannels > 0 ? h.nADCNumChannels : 1;
    layout.real = h.nDataFormat != 0;
    layout.adcScale = recording.adcScale();
    layout.adcShift = recording.adcShift();
    layout.channelSamples = abfChannelSamples(h);
    return layout;
}

bool readRecordingTrace(const DetectParams& inEffect, const std::string& path, bool raw,
                        bool withDerivative, RecordingTrace& out, std::string& error, Host& host,
                        const WorkProgress& progress) {
    DetectParams p = inEffect;
    // Set before opening, so that the examination and every frame read see the same parameters.
    if (raw) {
        p.filterHz = 0.0f;
        p.autoShiftBaseline = 'N';
    }
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return false;
    const FrameGeometry& g = opened->geometry;
    out = RecordingTrace{};
    out.sampleIntervalMs = g.sampleIntervalMs;
    out.frameSamples = g.frameSamples;
    out.frameCount = g.frameCount;
    out.layout = sampleLayoutOf(opened->recording);
    // The frames may cover more than was recorded, or less; the trace ends at whichever comes
    // first.
    const int64_t total = std::min<int64_t>(opened->recording.sampleCount(),
                                            static_cast<int64_t>(g.frameSamples) * g.frameCount);
    out.current.reserve(static_cast<size_t>(std::max<int64_t>(total, 0)));
    if (withDerivative) out.derivative.reserve(out.current.capacity());
    FrameTraces traces;
    traces.allocate(g.readSamples);
    for (int k = 1; k <= g.frameCount; ++k) {
        // The frame is kept even then: dropping it would move all later samples to earlier
        // positions, and the time of a sample is its index times the interval.
        if (!ReadFrame(opened->recording, g, p, k, traces)) host.beep();  // left unfiltered
        const int64_t start = static_cast<int64_t>(k - 1) * g.frameSamples;
        // A full frame except at the end: with 2500 samples in frames of 1000, the third frame
        // adds 500.
        const int n = static_cast<int>(std::min<int64_t>(g.frameSamples, total - start));
        if (n <= 0) break;
        out.current.insert(out.current.end(), traces.currentAt, traces.currentAt + n);
        if (withDerivative) {
            out.derivative.insert(out.derivative.end(), traces.derivativeAt,
                                  traces.derivativeAt + n);
        }
        tellProgress(progress, static_cast<double>(k) / g.frameCount);
    }
    return true;
}

bool readSampleLayout(const DetectParams& inEffect, const std::string& path, SampleLayout& layout,
                      float& sampleIntervalMs, std::string& error, Host& host) {
    DetectParams p = inEffect;
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return false;
    layout = sampleLayoutOf(opened->recording);
    sampleIntervalMs = opened->geometry.sampleIntervalMs;
    return true;
}

std::vector<float> decodeChannel(const std::string& bytes, const SampleLayout& layout) {
    const int64_t width = layout.real ? 4 : 2;
    // Bytes from one sample of the channel to the next: two channels of 16-bit counts give 4, so
    // sample 3 lies 12 bytes after the data start.
    const int64_t stride = width * layout.channels;
    const int64_t room =
        (static_cast<int64_t>(bytes.size()) - layout.dataStart - width) / stride + 1;
    const int64_t n = std::max<int64_t>(0, std::min(layout.channelSamples, room));
    std::vector<float> v(static_cast<size_t>(n));
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data()) + layout.dataStart;
    for (int64_t i = 0; i < n; ++i) {
        const unsigned char* q = base + i * stride;
        // Only counts are scaled and shifted; reals are taken as they are.
        v[static_cast<size_t>(i)] =
            layout.real ? loadF32(q)
                        : static_cast<float>(loadI16(q)) * layout.adcScale + layout.adcShift;
    }
    return v;
}

}  // namespace mv

#include "quality/recording_trace.h"

#include <algorithm>

#include "base/little_endian.h"
#include "quality/open_for_analysis.h"
#include "recording/abf_header.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "recording/recording_geometry.h"

namespace mv {

namespace {

SampleLayout layoutOf(const AbfHeader& h, const RecordingInfo& rec) {
    SampleLayout layout;
    layout.dataStart = abfDataStart(h);
    layout.channels = h.nADCNumChannels > 0 ? h.nADCNumChannels : 1;
    layout.real = h.nDataFormat != 0;
    layout.adcScale = rec.adcScale;
    layout.adcShift = rec.adcShift;
    layout.channelSamples = abfChannelSamples(h);
    return layout;
}

}  // namespace

bool readRecordingTrace(const DetectParams& inEffect, const std::string& path, bool raw,
                        bool withDerivative, RecordingTrace& out, std::string& error, Host& host) {
    DetectParams p = inEffect;
    if (raw) {
        p.filterHz = 0.0f;
        p.autoShiftBaseline = 'N';
    }
    AbfHeader h;
    if (!openForAnalysis(p, path, h, error, host)) return false;
    out = RecordingTrace{};
    out.sampleIntervalMs = p.rec.sampleIntervalMs;
    out.frameSamples = p.rec.frameSamples;
    out.frameCount = p.rec.frameCount;
    out.layout = layoutOf(h, p.rec);
    const int64_t total = std::min<int64_t>(
        abfChannelSamples(h), static_cast<int64_t>(p.rec.frameSamples) * p.rec.frameCount);
    out.current.reserve(static_cast<size_t>(std::max<int64_t>(total, 0)));
    if (withDerivative) out.derivative.reserve(out.current.capacity());
    FrameTraces traces;
    traces.allocate(p.rec.readSamples);
    for (int k = 1; k <= p.rec.frameCount; ++k) {
        if (!ReadFrame(h, p, k, traces)) host.beep();  // left unfiltered
        const int64_t start = static_cast<int64_t>(k - 1) * p.rec.frameSamples;
        const int n = static_cast<int>(std::min<int64_t>(p.rec.frameSamples, total - start));
        if (n <= 0) break;
        out.current.insert(out.current.end(), traces.currentAt, traces.currentAt + n);
        if (withDerivative) {
            out.derivative.insert(out.derivative.end(), traces.derivativeAt,
                                  traces.derivativeAt + n);
        }
    }
    CloseRecording(p);
    return true;
}

bool readSampleLayout(const DetectParams& inEffect, const std::string& path, SampleLayout& layout,
                      float& sampleIntervalMs, std::string& error, Host& host) {
    DetectParams p = inEffect;
    AbfHeader h;
    if (!openForAnalysis(p, path, h, error, host)) return false;
    CloseRecording(p);
    layout = layoutOf(h, p.rec);
    sampleIntervalMs = p.rec.sampleIntervalMs;
    return true;
}

std::vector<float> decodeChannel(const std::string& bytes, const SampleLayout& layout) {
    const int64_t width = layout.real ? 4 : 2;
    const int64_t stride = width * layout.channels;
    const int64_t room =
        (static_cast<int64_t>(bytes.size()) - layout.dataStart - width) / stride + 1;
    const int64_t n = std::max<int64_t>(0, std::min(layout.channelSamples, room));
    std::vector<float> v(static_cast<size_t>(n));
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data()) + layout.dataStart;
    for (int64_t i = 0; i < n; ++i) {
        const unsigned char* q = base + i * stride;
        v[static_cast<size_t>(i)] =
            layout.real ? loadF32(q)
                        : static_cast<float>(loadI16(q)) * layout.adcScale + layout.adcShift;
    }
    return v;
}

}  // namespace mv

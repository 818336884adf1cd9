#include "recording/frame_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "recording/low_pass_filter.h"

namespace mv {

static_assert(std::endian::native == std::endian::little,
              "samples are converted with plain loads of little-endian data");

namespace {

constexpr std::size_t kMaxReadBuffer = 256 * 1024;  // bytes read per file read at most

// Converts `scans` scans of raw bytes (first channel of each) to user values.
void convertScans(const unsigned char* raw, int scans, int scanBytes, bool int16Data, float scale,
                  float shift, float* out) {
    if (int16Data) {
        for (int k = 0; k < scans; ++k) {
            int16_t v;
            std::memcpy(&v, raw + static_cast<std::size_t>(k) * scanBytes, sizeof v);
            out[k] = static_cast<float>(v) * scale + shift;
        }
    } else {
        for (int k = 0; k < scans; ++k) {
            std::memcpy(&out[k], raw + static_cast<std::size_t>(k) * scanBytes, sizeof(float));
        }
    }
}

// Reads channel samples [first, first + count) into out[0 .. count-1]; returns how many were
// read (fewer when the file ends early).
int readChannelSamples(const AbfHeader& h, std::FILE* file, int64_t first, int count,
                       bool int16Data, float scale, float shift, float* out,
                       std::vector<unsigned char>& buffer) {
    if (!file || count <= 0) return 0;
    const int scanBytes = h.nADCNumChannels * abfSampleBytes(h);
    const int64_t position = abfDataStart(h) + first * scanBytes;
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
    const std::size_t wanted = static_cast<std::size_t>(count) * scanBytes;
    if (buffer.size() < std::min(wanted, kMaxReadBuffer)) {
        // A failure throws std::bad_alloc: the run reports it and ends the file.
        buffer.resize(std::min(wanted, kMaxReadBuffer));
    }
    const int chunkScans = static_cast<int>(buffer.size() / scanBytes);
    int done = 0;
    while (done < count) {
        const int asked = std::min(chunkScans, count - done);
        const int got = static_cast<int>(
            std::fread(buffer.data(), static_cast<std::size_t>(scanBytes), asked, file));
        convertScans(buffer.data(), got, scanBytes, int16Data, scale, shift, out + done);
        done += got;
        if (got < asked) break;
    }
    return done;
}

}  // namespace

void differentiate(const float* current, float* derivative, int count, float diffWindowMs,
                   float sampleIntervalMs) {
    // The run driver keeps the window between 1 and 200 samples; the same limits here keep a
    // direct call inside the stretch.
    const double samples =
        static_cast<double>(diffWindowMs) / static_cast<double>(sampleIntervalMs) + 0.5;
    int k = !(samples >= 1.0) ? 1 : samples >= 200.0 ? 200 : static_cast<int>(samples);
    if (k > count) k = count;
    const float h = static_cast<float>(k) * sampleIntervalMs;
    for (int i = 0; i < k; ++i) derivative[i] = 0.0f;
    for (int i = k; i < count; ++i) derivative[i] = (current[i] - current[i - k]) / h;
}

bool ReadFrame(const AbfHeader& h, const DetectParams& params, int frameNumber,
               FrameTraces& traces) {
    const RecordingInfo& rec = params.rec;
    const int count = rec.readSamples;
    if (count <= 0) return true;
    if (traces.current.size() < static_cast<std::size_t>(count) ||
        traces.derivative.size() < static_cast<std::size_t>(count)) {
        traces.allocate(count);
    }
    float* c = traces.current.data();

    const bool int16Data = h.nDataFormat == 0;
    const float scale = int16Data ? rec.adcScale : 1.0f;
    const float shift = int16Data ? rec.adcShift : 0.0f;
    const float missing = int16Data ? 0.0f * scale + shift : 0.0f;

    // Channel positions first .. first + count - 1; only [0, channel samples) lie in the data.
    const int64_t first = (static_cast<int64_t>(frameNumber) - 1) * rec.frameSamples - kLeadIn;
    const int64_t begin = std::clamp<int64_t>(first, 0, abfChannelSamples(h));
    const int64_t end = std::clamp<int64_t>(first + count, begin, abfChannelSamples(h));
    const int offset = static_cast<int>(std::clamp<int64_t>(begin - first, 0, count));
    const int wanted = static_cast<int>(end - begin);
    const int got = readChannelSamples(h, rec.dataFile, begin, wanted, int16Data, scale, shift,
                                       c + offset, traces.readBuffer);
    // Positions outside the data repeat the nearest real sample, so that the filter and the
    // derivative see a flat continuation instead of a jump to raw 0 (which would make a trigger
    // at the end of the recording and spoil the last event's charge).
    const float before = got > 0 ? c[offset] : missing;
    const float after = got > 0 ? c[offset + got - 1] : missing;
    std::fill(c, c + offset, before);
    std::fill(c + offset + got, c + count, after);
    traces.realBegin = offset;
    traces.realEnd = offset + got;

    if (isYes(params.autoShiftBaseline)) {
        float sum = 0.0f;
        for (int i = kLeadIn; i < kLeadIn + 20; ++i) sum += c[i];
        const float baseline = sum / 20.0f;
        for (int i = 0; i < count; ++i) c[i] -= baseline;
    }
    if (frameNumber == 1) std::fill(c, c + kLeadIn, c[kLeadIn]);
    bool filteredAsAsked = true;
    if (params.filterHz > 0.0f) {
        const int filtered = rec.autoscaleActive != 0 ? rec.frameSamples : count;
        filteredAsAsked = lowPassFilter(c, params.filterHz, rec.sampleIntervalMs * 1000.0f,
                                        std::min(filtered, count), traces.filterBuffer);
    }
    differentiate(c, traces.derivative.data(), count, params.diffWindowMs, rec.sampleIntervalMs);
    return filteredAsAsked;
}

}  // namespace mv

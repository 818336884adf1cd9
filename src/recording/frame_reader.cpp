#include "recording/frame_reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "recording/hum_removal.h"
#include "recording/low_pass_filter.h"

namespace mv {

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

bool ReadFrame(const Recording& recording, const FrameGeometry& geometry,
               const FramePreparation& prep, int frameNumber, FrameTraces& traces,
               bool autoscaling) {
    const int count = geometry.readSamples;
    if (count <= 0) return true;
    if (traces.current.size() < static_cast<std::size_t>(count) ||
        traces.derivative.size() < static_cast<std::size_t>(count)) {
        traces.allocate(count);
    }
    float* c = traces.current.data();
    const float missing =
        recording.realSamples() ? 0.0f : 0.0f * recording.adcScale() + recording.adcShift();

    // Channel positions first .. first + count - 1; only [0, channel samples) lie in the data.
    const int64_t samples = recording.sampleCount();
    const int64_t first = (static_cast<int64_t>(frameNumber) - 1) * geometry.frameSamples - kLeadIn;
    const int64_t begin = std::clamp<int64_t>(first, 0, samples);
    const int64_t end = std::clamp<int64_t>(first + count, begin, samples);
    const int offset = static_cast<int>(std::clamp<int64_t>(begin - first, 0, count));
    const int wanted = static_cast<int>(end - begin);
    const int got = recording.readSamples(begin, wanted, c + offset, traces.readBuffer);
    // Positions outside the data repeat the nearest real sample, so that the filter and the
    // derivative see a flat continuation instead of a jump to raw 0 (which would make a trigger
    // at the end of the recording and spoil the last event's charge).
    const float before = got > 0 ? c[offset] : missing;
    const float after = got > 0 ? c[offset + got - 1] : missing;
    std::fill(c, c + offset, before);
    std::fill(c + offset + got, c + count, after);
    traces.realBegin = offset;
    traces.realEnd = offset + got;

    if (isYes(prep.humRemoval)) {
        // The stretch again, through the notches (the positions outside the data repeat its
        // nearest sample, as above).
        readWindowWithoutHum(recording, humNotchesFor(prep, recording), first, count, c,
                             traces.humBuffer, traces.readBuffer);
    }

    if (isYes(prep.autoShiftBaseline)) {
        float sum = 0.0f;
        for (int i = kLeadIn; i < kLeadIn + 20; ++i) sum += c[i];
        const float baseline = sum / 20.0f;
        for (int i = 0; i < count; ++i) c[i] -= baseline;
    }
    if (frameNumber == 1) std::fill(c, c + kLeadIn, c[kLeadIn]);
    bool filteredAsAsked = true;
    if (prep.filterHz > 0.0f) {
        const int filtered = autoscaling ? geometry.frameSamples : count;
        filteredAsAsked = lowPassFilter(c, prep.filterHz, geometry.sampleIntervalMs * 1000.0f,
                                        std::min(filtered, count), traces.filterBuffer);
    }
    differentiate(c, traces.derivative.data(), count, prep.diffWindowMs, geometry.sampleIntervalMs);
    return filteredAsAsked;
}

}  // namespace mv

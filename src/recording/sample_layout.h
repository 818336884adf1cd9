// Where and how the analysed channel's samples lie in a recording's file.
#pragma once

#include <cstdint>

#include "recording/recording.h"

namespace mv {

struct SampleLayout {
    int64_t dataStart = 0;       // byte of the first sample
    int channels = 1;            // interleaved channels; the analysed one is the first of each scan
    bool real = false;           // 32-bit reals; else 16-bit counts
    float adcScale = 1.0f;       // pA per count
    float adcShift = 0.0f;       // pA added after scaling
    int64_t channelSamples = 0;  // samples of the analysed channel in the data section
};

// The sample layout of an opened recording.
SampleLayout sampleLayoutOf(const Recording& recording);

}  // namespace mv

// Synthetic ABF 1.x recordings: a plain description of a recording and a writer that turns it
// into the bytes of an ABF 1.x file. Used by the tests, the benchmarks and the bundled example.
//
// What the writer produces: a 6144-byte header (2048 bytes when fileVersion is below 1.6), the
// data section at dataSectionBlock × 512 with the channels interleaved scan by scan, then
// `trailingBytes` bytes that are not samples (as tags and synch arrays follow the data in real
// files), and finally the cut to `truncateTo` bytes if that is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording/abf_header.h"

namespace mv {

// The header entries of one physical ADC channel: its scaling and its unit text. With the
// defaults a count is 10 V / 0.01 V/pA / 32768 = 0.030517578 pA, as many patch-clamp files.
struct SyntheticChannel {
    std::string units = "pA";  // blank-padded to 8 bytes, cut if longer
    float programmableGain = 1.0f;
    float instrumentScaleFactor = 0.01f;
    float instrumentOffset = 0.0f;
    float signalGain = 1.0f;
    float signalOffset = 0.0f;
    int16_t telegraphEnable = 0;  // written only in a 6144-byte header
    float telegraphAdditGain = 1.0f;
};

enum class SampleFormat { int16, float32 };

struct SyntheticAbf {
    float fileVersion = 1.83f;
    int16_t operationMode = 3;  // 3 gap-free, 5 episodic
    SampleFormat format = SampleFormat::int16;
    // Interval between two samples of one channel; the header stores it divided by the number
    // of channels (the interval of the interleaved stream).
    float sampleIntervalUs = 50.0f;
    // Physical ADC channel sampled at each scan position; its size is the channel count.
    std::vector<int16_t> samplingSeq = {0};
    // Samples of each scan position in user units (pA). The first one's length is the length of
    // the recording; a position without samples, or the part of a shorter one that is missing,
    // is stored as 0 counts (0.0 for real data). 16-bit data are stored as
    // round((value - shift) / factor) clamped to the int16 range, with the channel's factor and
    // shift; real data as they are.
    std::vector<std::vector<float>> samples;
    int32_t sweepSamples = 0;            // episodic: samples of one channel per sweep
    SyntheticChannel adc[kAbfAdcCount];  // by physical channel
    float adcRange = 10.0f;
    int32_t adcResolution = 32768;
    int16_t signalType = 0;
    // Autosample block of short headers: one channel's telegraph.
    int16_t autosampleEnable = 0;
    int16_t autosampleAdcNum = 0;
    float autosampleAdditGain = 1.0f;
    int32_t dataSectionBlock = 0;  // 0: the first block after the header
    int32_t trailingBytes = 0;     // bytes of 0x55 after the data section
    int64_t truncateTo = -1;       // >= 0: the file ends after this many bytes
};

// A single-channel recording of `pA` sampled every `intervalUs`: gap-free, or episodic with
// sweeps of `sweepSamples` when that is above 0 (the samples then hold whole sweeps).
SyntheticAbf singleChannelRecording(std::vector<float> pA, float intervalUs,
                                    int32_t sweepSamples = 0);

// The scale of position `position`'s channel: user value = raw × factor + shift.
void syntheticScale(const SyntheticAbf& rec, int position, float& factor, float& shift);

// The bytes of the file. The data section never starts inside the header.
std::string syntheticAbfBytes(const SyntheticAbf& rec);

// Writes the file; returns false when it cannot be written.
bool writeSyntheticAbf(const std::string& path, const SyntheticAbf& rec);

}  // namespace mv

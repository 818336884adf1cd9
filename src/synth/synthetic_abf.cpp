/*
 * Turns the description of a recording into the bytes of an ABF 1 file. syntheticAbfBytes
 * allocates the whole file zero-filled, writes the header fields at their offsets, then
 * interleaves the channels' samples in the data section; writeSyntheticAbf puts the result on
 * disk. headerOf supplies both the scale fields that are stored and the factor and shift used to
 * make raw counts, so the samples agree with the header written beside them.
 */
#include "synth/synthetic_abf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "recording/abf1_layout.h"
#include "recording/abf_reader.h"

namespace mv {

namespace {

// Does no bounds check, so the offset must lie inside the buffer. The pointer is good only until
// the string is resized.
unsigned char* at(std::string& bytes, int64_t offset) {
    return reinterpret_cast<unsigned char*>(bytes.data()) + offset;
}

// The header fields as the reader will see them, for the scale of each channel.
AbfHeader headerOf(const SyntheticAbf& rec) {
    AbfHeader h;
    abfInitHeader(h);
    h.fADCRange = rec.adcRange;
    h.lADCResolution = rec.adcResolution;
    h.nSignalType = rec.signalType;
    const bool shortHeader = rec.fileVersion < abf1::kLongHeaderVersion;
    for (int c = 0; c < kAbfAdcCount; ++c) {
        const SyntheticChannel& a = rec.adc[c];
        h.fADCProgrammableGain[c] = a.programmableGain;
        h.fInstrumentScaleFactor[c] = a.instrumentScaleFactor;
        h.fInstrumentOffset[c] = a.instrumentOffset;
        h.fSignalGain[c] = a.signalGain;
        h.fSignalOffset[c] = a.signalOffset;
        // A short header is written without per-channel telegraph fields, so settings for them
        // must not affect the scale either.
        if (!shortHeader) {
            h.nTelegraphEnable[c] = a.telegraphEnable;
            h.fTelegraphAdditGain[c] = a.telegraphAdditGain;
        }
    }
    // In a short header the additional gain applies to one autosampled channel. It is entered as
    // that channel's telegraph gain, so the same scale calculation serves both header kinds. The
    // channel number is checked because it indexes the arrays.
    if (shortHeader && rec.autosampleEnable != 0 && rec.autosampleAdcNum >= 0 &&
        rec.autosampleAdcNum < kAbfAdcCount) {
        h.nTelegraphEnable[rec.autosampleAdcNum] = rec.autosampleEnable;
        h.fTelegraphAdditGain[rec.autosampleAdcNum] = rec.autosampleAdditGain;
    }
    return h;
}

// Inverts value = raw * factor + shift: with factor 0.5 and shift 1, a value of 11 becomes 20.
// Results outside the 16-bit range are clamped before the cast, because converting them would be
// undefined.
int16_t toRaw(float value, float factor, float shift) {
    const double raw = std::nearbyint((static_cast<double>(value) - shift) / factor);
    if (!(raw >= -32768.0)) return -32768;  // NaN included
    if (raw > 32767.0) return 32767;
    return static_cast<int16_t>(raw);
}

// v must hold kAbfAdcCount entries; the parameter type does not enforce it.
void storeI16Array(unsigned char* p, const int16_t* v) {
    for (int i = 0; i < kAbfAdcCount; ++i) storeI16(p + 2 * i, v[i]);
}

void storeF32Array(unsigned char* p, const float* v) {
    for (int i = 0; i < kAbfAdcCount; ++i) storeF32(p + 4 * i, v[i]);
}

}  // namespace

// With sweepSamples of 0 or less the operation mode keeps the default of SyntheticAbf.
SyntheticAbf singleChannelRecording(std::vector<float> pA, float intervalUs, int32_t sweepSamples) {
    SyntheticAbf rec;
    rec.sampleIntervalUs = intervalUs;
    if (sweepSamples > 0) {
        rec.operationMode = kAbfEpisodic;
        rec.sweepSamples = sweepSamples;
    }
    rec.samples.push_back(std::move(pA));
    return rec;
}

// position counts along the sampling sequence, not the channel numbers: with the sequence 3, 1,
// position 0 takes the scale of channel 3. A position outside the sequence is passed on as channel
// -1.
void syntheticScale(const SyntheticAbf& rec, int position, float& factor, float& shift) {
    const int channel = position >= 0 && position < static_cast<int>(rec.samplingSeq.size())
                            ? rec.samplingSeq[static_cast<std::size_t>(position)]
                            : -1;
    abfAdcToUserFactors(headerOf(rec), channel, factor, shift);
}

std::string syntheticAbfBytes(const SyntheticAbf& rec) {
    const int channels = static_cast<int>(rec.samplingSeq.size());
    const bool shortHeader = rec.fileVersion < abf1::kLongHeaderVersion;
    const int headerBytes = shortHeader ? kAbfShortHeader : kAbfLongHeader;
    const int headerBlocks = headerBytes / kAbfBlockBytes;
    // The data cannot begin inside the header, so a smaller requested block is raised to the first
    // one after it.
    const int32_t block = std::max(rec.dataSectionBlock, headerBlocks);
    const int sampleBytes = rec.format == SampleFormat::int16 ? 2 : 4;
    // The first channel sets the length for the whole file. Longer channels are cut to it, and
    // shorter ones leave the buffer's zero bytes in their remaining places.
    const int64_t perChannel =
        rec.samples.empty() ? 0 : static_cast<int64_t>(rec.samples[0].size());
    const int64_t stored = perChannel * channels;
    const int64_t dataStart = static_cast<int64_t>(block) * kAbfBlockBytes;

    std::string bytes(
        static_cast<std::size_t>(dataStart + stored * sampleBytes + std::max(rec.trailingBytes, 0)),
        '\0');
    std::memcpy(bytes.data(), "ABF ", 4);
    storeF32(at(bytes, abf1::kFileVersionNumber), rec.fileVersion);
    storeI16(at(bytes, abf1::kOperationMode), rec.operationMode);
    // Counts samples over all channels: two channels of 1000 are stored as 2000.
    storeI32(at(bytes, abf1::kActualAcqLength), static_cast<int32_t>(stored));
    const bool episodic = rec.operationMode == kAbfEpisodic && rec.sweepSamples > 0;
    // An episode's length also counts all channels, while the number of episodes comes from one
    // channel: 3000 samples in sweeps of 1000 make 3. Otherwise the data is counted in whole
    // chunks of 8192, so 20000 stored samples give 2.
    const int32_t perEpisode = episodic ? rec.sweepSamples * channels : 8192;
    storeI32(at(bytes, abf1::kActualEpisodes),
             static_cast<int32_t>(episodic ? perChannel / rec.sweepSamples : stored / 8192));
    storeI32(at(bytes, abf1::kDataSectionPtr), block);
    storeI16(at(bytes, abf1::kDataFormat), rec.format == SampleFormat::int16 ? 0 : 1);
    storeI16(at(bytes, abf1::kAdcNumChannels), static_cast<int16_t>(channels));
    // The stored interval is the time between neighbouring samples of the interleaved data: 100 us
    // per channel with two channels becomes 50. The max avoids dividing by zero when there are no
    // channels.
    storeF32(at(bytes, abf1::kAdcSampleInterval),
             rec.sampleIntervalUs / static_cast<float>(std::max(channels, 1)));
    storeI32(at(bytes, abf1::kNumSamplesPerEpisode), perEpisode);
    storeF32(at(bytes, abf1::kAdcRange), rec.adcRange);
    storeI32(at(bytes, abf1::kAdcResolution), rec.adcResolution);
    storeI16(at(bytes, abf1::kAutosampleEnable), rec.autosampleEnable);
    storeI16(at(bytes, abf1::kAutosampleAdcNum), rec.autosampleAdcNum);
    storeF32(at(bytes, abf1::kAutosampleAdditGain), rec.autosampleAdditGain);
    int16_t seq[kAbfAdcCount];
    for (int i = 0; i < kAbfAdcCount; ++i) {
        // Places past the last sampled channel are marked -1, since 0 is a valid channel number.
        seq[i] = i < channels ? rec.samplingSeq[static_cast<std::size_t>(i)] : -1;
    }
    storeI16Array(at(bytes, abf1::kAdcSamplingSeq), seq);
    for (int c = 0; c < kAbfAdcCount; ++c) {
        // The units field has a fixed width: short names are padded with spaces, longer ones are
        // cut, and no terminating zero is added.
        char units[kAbfUnitsSize];
        std::memset(units, ' ', sizeof units);
        std::memcpy(units, rec.adc[c].units.data(),
                    std::min(rec.adc[c].units.size(), sizeof units));
        std::memcpy(at(bytes, abf1::kAdcUnits + c * kAbfUnitsSize), units, sizeof units);
    }
    const AbfHeader h = headerOf(rec);
    storeF32Array(at(bytes, abf1::kAdcProgrammableGain), h.fADCProgrammableGain);
    storeF32Array(at(bytes, abf1::kInstrumentScaleFactor), h.fInstrumentScaleFactor);
    storeF32Array(at(bytes, abf1::kInstrumentOffset), h.fInstrumentOffset);
    storeF32Array(at(bytes, abf1::kSignalGain), h.fSignalGain);
    storeF32Array(at(bytes, abf1::kSignalOffset), h.fSignalOffset);
    storeI16(at(bytes, abf1::kSignalType), rec.signalType);
    if (!shortHeader) {
        storeI16Array(at(bytes, abf1::kTelegraphEnable), h.nTelegraphEnable);
        storeF32Array(at(bytes, abf1::kTelegraphAdditGain), h.fTelegraphAdditGain);
    }

    for (int j = 0; j < channels && j < static_cast<int>(rec.samples.size()); ++j) {
        float factor = 1.0f, shift = 0.0f;
        abfAdcToUserFactors(h, rec.samplingSeq[static_cast<std::size_t>(j)], factor, shift);
        const std::vector<float>& values = rec.samples[static_cast<std::size_t>(j)];
        const int64_t n = std::min<int64_t>(perChannel, static_cast<int64_t>(values.size()));
        for (int64_t k = 0; k < n; ++k) {
            // Samples of one moment lie side by side: with two channels of 16 bits, sample 3 of
            // the second channel starts (3 * 2 + 1) * 2 = 14 bytes into the data.
            unsigned char* p = at(bytes, dataStart + (k * channels + j) * sampleBytes);
            const float v = values[static_cast<std::size_t>(k)];
            // Only the 16-bit format goes through the scale; floats are stored in the channel's
            // units as they are.
            if (sampleBytes == 2) {
                storeI16(p, toRaw(v, factor, shift));
            } else {
                storeF32(p, v);
            }
        }
    }
    if (rec.trailingBytes > 0) {
        // The filler differs from the zero bytes of the buffer, so it can be told apart from unset
        // data.
        std::memset(at(bytes, dataStart + stored * sampleBytes), 0x55,
                    static_cast<std::size_t>(rec.trailingBytes));
    }
    // Comes last because the writes above need the buffer at full size. The header goes on stating
    // the full sample count. A negative truncateTo, or one not below the file size, cuts nothing.
    if (rec.truncateTo >= 0 && rec.truncateTo < static_cast<int64_t>(bytes.size())) {
        bytes.resize(static_cast<std::size_t>(rec.truncateTo));
    }
    return bytes;
}

bool writeSyntheticAbf(const std::string& path, const SyntheticAbf& rec) {
    const std::string bytes = syntheticAbfBytes(rec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the result of fclose counts too, because
    // buffered bytes may fail to be written only then.
    return std::fclose(f) == 0 && written;
}

}  // namespace mv

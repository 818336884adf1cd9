/*
 * Builds the bytes of an ABF 2 file in memory and can write them to disk. The strings are gathered
 * first because their length decides where the data section can start; the block positions and the
 * file size follow from that. The buffer is then allocated once at full size, and the section map,
 * records and samples are stored at the computed offsets. Cutting the file short comes last, after
 * the stores through pointers into the buffer.
 */
#include "synth/synthetic_abf2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/little_endian.h"

namespace mv {

namespace {

constexpr int64_t kBlock = 512;
constexpr int kAdcRecordBytes = 128;
constexpr int kStringsHeaderBytes = 44;

// No bounds check: the offset must lie inside the buffer, and a resize can invalidate the pointer,
// so the buffer gets its full size before the first store.
unsigned char* at(std::string& bytes, int64_t offset) {
    return reinterpret_cast<unsigned char*>(bytes.data()) + offset;
}

// Rounds up to whole blocks: 0 bytes need 0, 512 need 1, 513 need 2.
int64_t blocksFor(int64_t bytes) {
    return (bytes + kBlock - 1) / kBlock;
}

void storeI64(unsigned char* p, int64_t v) {
    storeU32(p, static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
    storeU32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

// Section map entry k: block index, record size, record count.
void storeSection(std::string& bytes, int k, int64_t block, uint32_t recordBytes, int64_t count) {
    unsigned char* e = at(bytes, 76 + 16 * k);
    storeU32(e, static_cast<uint32_t>(block));
    storeU32(e + 4, recordBytes);
    storeI64(e + 8, count);
}

// The channel's user value = raw × factor + shift, as ABF 2 files define it.
void scaleOf(const SyntheticAbf& rec, int channel, float& factor, float& shift) {
    const SyntheticChannel& a = rec.adc[channel];
    float product = a.instrumentScaleFactor * a.programmableGain;
    if (rec.signalType != 0) product *= a.signalGain;
    if (a.telegraphEnable != 0) product *= a.telegraphAdditGain;
    // A zero gain would make the division below infinite; 1 takes its place, giving 10 / 1 / 32768
    // = 0.000305 per count with the default range.
    if (product == 0.0f) product = 1.0f;
    factor = rec.adcRange / product / static_cast<float>(rec.adcResolution);
    shift = a.instrumentOffset;
    if (rec.signalType != 0) shift -= a.signalOffset;
}

// Inverts raw × factor + shift: -20 pA at 0.030517578 pA per count is -655.36, stored as -655. The
// limits are tested before the cast because converting an out-of-range double to int16_t is
// undefined.
int16_t toRaw(float value, float factor, float shift) {
    const double raw = std::nearbyint((static_cast<double>(value) - shift) / factor);
    // Written as a negation so that NaN, which fails the comparison, also ends here.
    if (!(raw >= -32768.0)) return -32768;
    if (raw > 32767.0) return 32767;
    return static_cast<int16_t>(raw);
}

}  // namespace

std::string syntheticAbf2Bytes(const SyntheticAbf& rec, SyntheticAbf2Layout* layout) {
    const int channels = static_cast<int>(rec.samplingSeq.size());
    const int sampleBytes = rec.format == SampleFormat::int16 ? 2 : 4;
    const int64_t perChannel =
        rec.samples.empty() ? 0 : static_cast<int64_t>(rec.samples[0].size());
    const int64_t stored = perChannel * channels;
    const bool episodic = rec.operationMode == 5 && rec.sweepSamples > 0;
    // Whole sweeps only: 2500 samples at 1000 per sweep count as 2, and the last 500 are stored
    // without a synch entry.
    const int64_t sweeps = episodic ? perChannel / rec.sweepSamples : 0;

    // Strings: creator, protocol path, then name and units of each channel.
    std::vector<std::string> strings = {"Clampex", "C:\\Protocols\\synthetic.pro"};
    std::vector<int32_t> nameIndex(static_cast<std::size_t>(channels), 0);
    std::vector<int32_t> unitsIndex(static_cast<std::size_t>(channels), 0);
    for (int j = 0; j < channels; ++j) {
        const int16_t c = rec.samplingSeq[static_cast<std::size_t>(j)];
        strings.push_back("IN " + std::to_string(c));
        // Taken after the push, so the index counts from 1: the first channel's name is string 3,
        // its units string 4. 0 stays free to mean no string.
        nameIndex[static_cast<std::size_t>(j)] = static_cast<int32_t>(strings.size());
        const std::string& units = c >= 0 && c < kAbfAdcCount ? rec.adc[c].units : std::string();
        if (!units.empty()) {
            strings.push_back(units);
            unitsIndex[static_cast<std::size_t>(j)] = static_cast<int32_t>(strings.size());
        }
    }
    std::string text;
    std::size_t longest = 0;
    for (const std::string& s : strings) {
        text += s;
        text += '\0';
        longest = std::max(longest, s.size());
    }
    const int64_t stringsBytes = kStringsHeaderBytes + static_cast<int64_t>(text.size());

    const int64_t protocolBlock = 1;
    const int64_t adcBlock = 2;
    // Four ADC records fit a block, so five channels (640 bytes) take blocks 2 and 3 and the
    // strings start at 4. The minimum of 1 reserves a block even without channels.
    const int64_t stringsBlock =
        adcBlock + std::max<int64_t>(1, blocksFor(kAdcRecordBytes * channels));
    // A requested block can only move the data later, not into the strings. With one default
    // channel the strings take 44 + 43 bytes, one block, so the data start at block 4, byte 2048.
    const int64_t dataBlock =
        std::max<int64_t>(stringsBlock + blocksFor(stringsBytes), rec.dataSectionBlock);
    const int64_t dataStart = dataBlock * kBlock;
    const int64_t dataEnd = dataStart + stored * sampleBytes;
    const int64_t trailing = std::max(rec.trailingBytes, 0);
    // Rounded up past the trailing bytes so that the synch array, 8 bytes per sweep, begins on a
    // block boundary.
    const int64_t synchBlock = blocksFor(dataEnd + trailing);
    const int64_t fileEnd = episodic ? (synchBlock * kBlock + 8 * sweeps) : dataEnd + trailing;
    if (layout) {
        layout->protocolStart = protocolBlock * kBlock;
        layout->adcStart = adcBlock * kBlock;
        layout->stringsStart = stringsBlock * kBlock;
        layout->dataStart = dataStart;
    }

    // The zeros are content too: fields not set below, block padding and missing samples rely on
    // them.
    std::string bytes(static_cast<std::size_t>(fileEnd), '\0');
    // File header.
    std::memcpy(bytes.data(), "ABF2", 4);
    const unsigned char version[4] = {0, 0, 6, 2};  // build, bugfix, minor, major
    std::memcpy(at(bytes, 4), version, 4);
    storeU32(at(bytes, 8), 512);
    storeU32(at(bytes, 12), static_cast<uint32_t>(sweeps));
    storeU32(at(bytes, 16), 20240102);  // start date, not read
    storeU16(at(bytes, 30), rec.format == SampleFormat::int16 ? 0 : 1);
    storeU32(at(bytes, 60), 1);  // creator name: string 1
    storeU32(at(bytes, 72), 2);  // protocol path: string 2
    storeSection(bytes, 0, protocolBlock, 512, 1);
    storeSection(bytes, 1, adcBlock, kAdcRecordBytes, channels);
    // The record size holds the whole section's length here, since the strings differ in length.
    storeSection(bytes, 9, stringsBlock, static_cast<uint32_t>(stringsBytes),
                 static_cast<int64_t>(strings.size()));
    storeSection(bytes, 10, dataBlock, static_cast<uint32_t>(sampleBytes), stored);
    if (episodic) storeSection(bytes, 15, synchBlock, 8, sweeps);

    // Protocol.
    unsigned char* p = at(bytes, protocolBlock * kBlock);
    storeI16(p + 0, rec.operationMode);
    storeF32(p + 2, rec.sampleIntervalUs);  // between two scans: the interval of one channel
    // The sweep length counts all channels together: 1000 samples of 2 channels give 2000.
    storeI32(p + 22, episodic ? rec.sweepSamples * channels : 256);
    storeI32(p + 30, episodic ? 1000 : 0);  // sweeps requested, more than recorded
    storeF32(p + 110, rec.adcRange);
    storeI32(p + 118, rec.adcResolution);
    storeI16(p + 138, rec.signalType);

    // ADC records, in sampling order.
    for (int j = 0; j < channels; ++j) {
        const int16_t c = rec.samplingSeq[static_cast<std::size_t>(j)];
        const SyntheticChannel a = c >= 0 && c < kAbfAdcCount ? rec.adc[c] : SyntheticChannel{};
        unsigned char* r = at(bytes, adcBlock * kBlock + j * kAdcRecordBytes);
        storeI16(r + 0, c);
        storeI16(r + 2, a.telegraphEnable);
        storeF32(r + 6, a.telegraphAdditGain);
        storeF32(r + 28, a.programmableGain);
        storeF32(r + 40, a.instrumentScaleFactor);
        storeF32(r + 44, a.instrumentOffset);
        storeF32(r + 48, a.signalGain);
        storeF32(r + 52, a.signalOffset);
        storeI32(r + 74, nameIndex[static_cast<std::size_t>(j)]);
        storeI32(r + 78, unitsIndex[static_cast<std::size_t>(j)]);
    }

    // Strings.
    unsigned char* s = at(bytes, stringsBlock * kBlock);
    std::memcpy(s, "SSCH", 4);
    storeU32(s + 4, 1);
    storeU32(s + 8, static_cast<uint32_t>(strings.size()));
    storeU32(s + 12, static_cast<uint32_t>(longest));
    storeU32(s + 16, static_cast<uint32_t>(text.size()));
    std::memcpy(s + kStringsHeaderBytes, text.data(), text.size());

    // Samples, scan by scan.
    for (int j = 0; j < channels && j < static_cast<int>(rec.samples.size()); ++j) {
        const int16_t c = rec.samplingSeq[static_cast<std::size_t>(j)];
        float factor = 1.0f, shift = 0.0f;
        // A channel number outside the table has no scaling, so 16-bit values are just rounded:
        // 12.4 becomes 12.
        if (c >= 0 && c < kAbfAdcCount) scaleOf(rec, c, factor, shift);
        const std::vector<float>& values = rec.samples[static_cast<std::size_t>(j)];
        // Bounding by the first position's length keeps a longer one from writing past the data
        // section.
        const int64_t n = std::min<int64_t>(perChannel, static_cast<int64_t>(values.size()));
        for (int64_t k = 0; k < n; ++k) {
            unsigned char* d = at(bytes, dataStart + (k * channels + j) * sampleBytes);
            const float v = values[static_cast<std::size_t>(k)];
            if (sampleBytes == 2) {
                storeI16(d, toRaw(v, factor, shift));
            } else {
                storeF32(d, v);
            }
        }
    }
    if (trailing > 0) std::memset(at(bytes, dataEnd), 0x55, static_cast<std::size_t>(trailing));
    if (episodic) {
        const int32_t sweepStored = rec.sweepSamples * channels;
        for (int64_t i = 0; i < sweeps; ++i) {
            unsigned char* e = at(bytes, synchBlock * kBlock + 8 * i);
            // Start and length are in samples over all channels: with 2000 per sweep, the third
            // one starts at 4000.
            storeI32(e, static_cast<int32_t>(i * sweepStored));
            storeI32(e + 4, sweepStored);
        }
    }
    // Only shortens; a limit beyond the end changes nothing. The section map and the layout keep
    // the uncut counts and positions.
    if (rec.truncateTo >= 0 && rec.truncateTo < static_cast<int64_t>(bytes.size())) {
        bytes.resize(static_cast<std::size_t>(rec.truncateTo));
    }
    return bytes;
}

bool writeSyntheticAbf2(const std::string& path, const SyntheticAbf& rec) {
    const std::string bytes = syntheticAbf2Bytes(rec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so that the file is closed even after a short write; its own failure
    // counts because buffered bytes may be written only then.
    return std::fclose(f) == 0 && written;
}

}  // namespace mv

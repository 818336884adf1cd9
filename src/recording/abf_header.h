// The ABF file header as the program uses it: the ABF 1.x fields, whatever the file's version.
//
// Each format's parser fills the same fields (abf1_header.cpp for ABF 1.x, abf2_header.cpp for
// ABF 2.x); nothing after the reader looks at the file's own layout. Per-channel arrays are indexed
// by physical ADC channel (0..15), as in ABF 1.x; the channel sampled at position j of each scan is
// nADCSamplingSeq[j]. abfInitHeader sets every field to the defaults a field missing from the file
// takes.
#pragma once

#include <cstdint>

namespace mv {

inline constexpr int kAbfAdcCount = 16;       // physical ADC channels, and per-channel entries
inline constexpr int kAbfUnitsSize = 8;       // blank-padded unit text, no terminating zero
inline constexpr int kAbfLongHeader = 6144;   // ABF 1.x header from version 1.6 on
inline constexpr int kAbfShortHeader = 2048;  // ABF 1.x header below version 1.6
inline constexpr int kAbfBlockBytes = 512;    // unit of lDataSectionPtr
inline constexpr int16_t kAbfEpisodic = 5;    // nOperationMode of sweep recordings

struct AbfHeader {
    float fFileVersionNumber = 0.0f;    // 1.30, 1.83, ...; 2.6 for ABF 2.6.0.0
    int16_t nOperationMode = 0;         // 5 = episodic; anything else is read as continuous
    int32_t lActualAcqLength = 0;       // stored samples, all channels together
    int32_t lActualEpisodes = 0;        // sweeps recorded (episodic files)
    int32_t lDataSectionPtr = 0;        // first sample at lDataSectionPtr * 512
    int16_t nDataFormat = 0;            // 0 = int16 samples, else 4-byte reals in user units
    int16_t nADCNumChannels = 0;        // channels per scan, 1..16 once validated
    float fADCSampleInterval = 0.0f;    // µs between stored samples (of the interleaved stream)
    int32_t lNumSamplesPerEpisode = 0;  // samples per sweep, all channels together
    float fADCRange = 0.0f;             // input range in V
    int32_t lADCResolution = 0;         // counts over the full range
    int16_t nADCSamplingSeq[kAbfAdcCount] = {};  // physical channel at each scan position
    char sADCUnits[kAbfAdcCount][kAbfUnitsSize] = {};
    float fADCProgrammableGain[kAbfAdcCount] = {};
    float fInstrumentScaleFactor[kAbfAdcCount] = {};
    float fInstrumentOffset[kAbfAdcCount] = {};
    float fSignalGain[kAbfAdcCount] = {};
    float fSignalOffset[kAbfAdcCount] = {};
    int16_t nSignalType = 0;  // 0 = no signal conditioner: fSignalGain/fSignalOffset unused
    int16_t nTelegraphEnable[kAbfAdcCount] = {};
    float fTelegraphAdditGain[kAbfAdcCount] = {};

    // Filled by the reader from the file as a whole.
    int32_t headerBytes = 0;      // bytes of the file header: 2048 or 6144 (ABF 1.x), 512 (ABF 2)
    int64_t fileBytes = 0;        // size of the file
    int64_t dataSectionEnd = 0;   // byte just past the last sample the header announces
    uint8_t abf2Version[4] = {};  // ABF 2: major, minor, bugfix, build; all 0 for ABF 1.x
};

// Bytes per stored sample: 2 for int16 data, 4 for real data.
inline int abfSampleBytes(const AbfHeader& h) {
    return h.nDataFormat == 0 ? 2 : 4;
}

// Byte position of the first stored sample.
inline int64_t abfDataStart(const AbfHeader& h) {
    return static_cast<int64_t>(h.lDataSectionPtr) * kAbfBlockBytes;
}

// Samples of one channel in the data section: whole scans only. 0 before validation succeeds.
inline int64_t abfChannelSamples(const AbfHeader& h) {
    return h.nADCNumChannels > 0 ? h.lActualAcqLength / h.nADCNumChannels : 0;
}

}  // namespace mv

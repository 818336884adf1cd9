/*
 * Decodes an ABF 1.x header from a byte buffer into AbfHeader, field by field from fixed offsets.
 * The version is read first because it settles the header length, and no field past the first 8
 * bytes is read until that length is known to be present. The telegraph settings then come from
 * one of two places, and the end of the data is worked out last from fields already stored. An
 * error return can leave the header partly filled.
 */
#include "recording/abf1_header.h"

#include <cstring>

#include "base/little_endian.h"
#include "recording/abf1_layout.h"
#include "recording/abf_errors.h"

namespace mv {

namespace {

// The array reference makes the compiler reject a destination of another length. Values lie 2
// bytes apart, so out[3] comes from p + 6.
void loadI16Array(const unsigned char* p, int16_t (&out)[kAbfAdcCount]) {
    for (int i = 0; i < kAbfAdcCount; ++i) out[i] = loadI16(p + 2 * i);
}

void loadF32Array(const unsigned char* p, float (&out)[kAbfAdcCount]) {
    for (int i = 0; i < kAbfAdcCount; ++i) out[i] = loadF32(p + 4 * i);
}

}  // namespace

int parseAbf1Header(const unsigned char* b, std::size_t available, int64_t fileBytes,
                    AbfHeader& h) {
    // Eight bytes cover the signature (0..3) and the version (4..7), the two things read before
    // the full length check.
    if (available < 8 || std::memcmp(b, "ABF ", 4) != 0) return kAbfErrNotAbf;
    h.fFileVersionNumber = loadF32(b + abf1::kFileVersionNumber);
    // A NaN version compares false and counts as a long header: the stricter length check.
    const bool shortHeader = h.fFileVersionNumber < abf1::kLongHeaderVersion;
    h.headerBytes = shortHeader ? kAbfShortHeader : kAbfLongHeader;
    h.fileBytes = fileBytes;
    // A 3000-byte file passes as version 1.5, which needs 2048 bytes, but fails as 1.6, which
    // needs 6144.
    if (fileBytes < h.headerBytes || available < static_cast<std::size_t>(h.headerBytes)) {
        return kAbfErrShortFile;
    }
    if (loadI16(b + abf1::kMsBinFormat) != 0) return kAbfErrMsBinFormat;

    h.nOperationMode = loadI16(b + abf1::kOperationMode);
    h.lActualAcqLength = loadI32(b + abf1::kActualAcqLength);
    h.lActualEpisodes = loadI32(b + abf1::kActualEpisodes);
    h.lDataSectionPtr = loadI32(b + abf1::kDataSectionPtr);
    h.nDataFormat = loadI16(b + abf1::kDataFormat);
    h.nADCNumChannels = loadI16(b + abf1::kAdcNumChannels);
    h.fADCSampleInterval = loadF32(b + abf1::kAdcSampleInterval);
    h.lNumSamplesPerEpisode = loadI32(b + abf1::kNumSamplesPerEpisode);
    h.fADCRange = loadF32(b + abf1::kAdcRange);
    h.lADCResolution = loadI32(b + abf1::kAdcResolution);
    loadI16Array(b + abf1::kAdcSamplingSeq, h.nADCSamplingSeq);
    std::memcpy(h.sADCUnits, b + abf1::kAdcUnits, sizeof h.sADCUnits);
    loadF32Array(b + abf1::kAdcProgrammableGain, h.fADCProgrammableGain);
    loadF32Array(b + abf1::kInstrumentScaleFactor, h.fInstrumentScaleFactor);
    loadF32Array(b + abf1::kInstrumentOffset, h.fInstrumentOffset);
    loadF32Array(b + abf1::kSignalGain, h.fSignalGain);
    loadF32Array(b + abf1::kSignalOffset, h.fSignalOffset);
    h.nSignalType = loadI16(b + abf1::kSignalType);

    if (shortHeader) {
        // Bytes from 2048 on are samples here. Telegraphs stay off (gain 1) except for the one
        // channel the autosample block names, as the acquisition software moves it over.
        for (int i = 0; i < kAbfAdcCount; ++i) {
            h.nTelegraphEnable[i] = 0;
            h.fTelegraphAdditGain[i] = 1.0f;
        }
        const int16_t enable = loadI16(b + abf1::kAutosampleEnable);
        const int16_t channel = loadI16(b + abf1::kAutosampleAdcNum);
        // The channel comes from the file and indexes the arrays, so one out of range leaves every
        // default in place.
        if (enable != 0 && channel >= 0 && channel < kAbfAdcCount) {
            h.nTelegraphEnable[channel] = enable;
            h.fTelegraphAdditGain[channel] = loadF32(b + abf1::kAutosampleAdditGain);
        }
    } else {
        loadI16Array(b + abf1::kTelegraphEnable, h.nTelegraphEnable);
        loadF32Array(b + abf1::kTelegraphAdditGain, h.fTelegraphAdditGain);
    }
    // Widened before multiplying: 2000000000 samples of 2 bytes would overflow 32 bits.
    h.dataSectionEnd =
        abfDataStart(h) + static_cast<int64_t>(h.lActualAcqLength) * abfSampleBytes(h);
    return kAbfOk;
}

}  // namespace mv

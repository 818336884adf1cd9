#include "recording/abf2_header.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/little_endian.h"
#include "recording/abf2_layout.h"
#include "recording/abf_errors.h"

namespace mv {

namespace {

// One entry of the section map, with its start as a byte offset.
struct Section {
    uint32_t block = 0;
    int64_t start = 0;
    uint32_t recordBytes = 0;
    int64_t count = 0;
};

Section sectionAt(const unsigned char* fileHeader, int k) {
    const unsigned char* e = fileHeader + abf2::kSectionMap + k * abf2::kSectionEntryBytes;
    Section s;
    s.block = loadU32(e + abf2::kSectionBlock);
    s.start = static_cast<int64_t>(s.block) * abf2::kFileHeaderBytes;
    s.recordBytes = loadU32(e + abf2::kSectionBytes);
    s.count = loadI64(e + abf2::kSectionCount);
    return s;
}

// Whether `count` records of `recordBytes` from the section's start end inside the file
// (no overflow: the count is compared with what the rest of the file can hold).
bool recordsFit(const Section& s, int64_t count, int64_t fileBytes) {
    if (s.start > fileBytes || count < 0) return false;
    if (s.recordBytes == 0 || count == 0) return true;
    return count <= (fileBytes - s.start) / s.recordBytes;
}

// A section read as records: present (not in the file header), records at least `minBytes`
// long, at least one record, all of them inside the file.
int checkRecords(const Section& s, int minBytes, int64_t fileBytes, int placeError, int sizeError) {
    if (s.block == 0 || s.start > fileBytes) return placeError;
    if (s.recordBytes < static_cast<uint32_t>(minBytes)) return sizeError;
    if (s.count < 1 || !recordsFit(s, s.count, fileBytes)) return placeError;
    return kAbfOk;
}

bool overlaps(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
    return aStart < bEnd && bStart < aEnd;
}

// The units string of each wanted index (1 .. strings held), blank-padded to 8 bytes, found in
// one pass over the strings section's text. Index k is the k-th NUL-ended string; the last one
// may end with the section instead. Returns kAbfOk, kAbfErrUnitsIndex when an index lies past
// the strings the section holds, or kAbfErrRead.
int findUnits(const Section& s, const int32_t* wanted, int n, char (*units)[kAbfUnitsSize],
              const AbfReadAt& readAt) {
    int32_t last = 0;
    for (int i = 0; i < n; ++i) last = std::max(last, wanted[i]);
    if (last == 0) return kAbfOk;
    const int64_t textStart = s.start + abf2::kStringsText;
    const int64_t textEnd = s.start + s.recordBytes;
    unsigned char piece[4096];
    int32_t index = 1;     // the string the next byte belongs to
    int64_t inString = 0;  // bytes of it seen so far
    for (int64_t at = textStart; at < textEnd && index <= last;) {
        const std::size_t len =
            static_cast<std::size_t>(std::min<int64_t>(sizeof piece, textEnd - at));
        if (!readAt(at, len, piece)) return kAbfErrRead;
        for (std::size_t j = 0; j < len && index <= last; ++j) {
            if (piece[j] == 0) {
                ++index;
                inString = 0;
                continue;
            }
            if (inString < kAbfUnitsSize) {
                for (int i = 0; i < n; ++i) {
                    if (wanted[i] == index) units[i][inString] = static_cast<char>(piece[j]);
                }
            }
            ++inString;
        }
        at += static_cast<int64_t>(len);
    }
    // A last string without its NUL still counts when the text has bytes of it.
    const int32_t held = inString > 0 ? index : index - 1;
    return last <= held ? kAbfOk : kAbfErrUnitsIndex;
}

}  // namespace

int parseAbf2Header(int64_t fileBytes, const AbfReadAt& readAt, AbfHeader& h) {
    h.fileBytes = fileBytes;
    h.headerBytes = abf2::kFileHeaderBytes;
    if (fileBytes < abf2::kFileHeaderBytes) return kAbfErrShortFile;
    unsigned char fh[abf2::kFileHeaderBytes];
    if (!readAt(0, sizeof fh, fh)) return kAbfErrRead;
    if (std::memcmp(fh, "ABF2", 4) != 0) return kAbfErrNotAbf;
    // Stored as build, bugfix, minor, major.
    for (int i = 0; i < 4; ++i) h.abf2Version[i] = fh[abf2::kVersion + 3 - i];
    if (h.abf2Version[0] != abf2::kMajorVersion) return kAbfErrAbf2Version;
    h.fFileVersionNumber = static_cast<float>(h.abf2Version[0] + h.abf2Version[1] / 10.0 +
                                              h.abf2Version[2] / 100.0 + h.abf2Version[3] / 1000.0);
    h.nDataFormat = loadI16(fh + abf2::kDataFormat);
    h.lActualEpisodes = loadI32(fh + abf2::kActualEpisodes);

    const Section protocol = sectionAt(fh, abf2::kProtocolSection);
    if (int e = checkRecords(protocol, abf2::kProtocolBytesRead, fileBytes, kAbfErrProtocolSection,
                             kAbfErrProtocolSize)) {
        return e;
    }
    unsigned char p[abf2::kProtocolBytesRead];
    if (!readAt(protocol.start, sizeof p, p)) return kAbfErrRead;
    h.nOperationMode = loadI16(p + abf2::kOperationMode);
    const float sequenceInterval = loadF32(p + abf2::kAdcSequenceInterval);
    h.lNumSamplesPerEpisode = loadI32(p + abf2::kNumSamplesPerEpisode);
    h.fADCRange = loadF32(p + abf2::kAdcRange);
    h.lADCResolution = loadI32(p + abf2::kAdcResolution);
    h.nSignalType = loadI16(p + abf2::kSignalType);

    const Section adc = sectionAt(fh, abf2::kAdcSection);
    if (int e =
            checkRecords(adc, abf2::kAdcBytesRead, fileBytes, kAbfErrAdcSection, kAbfErrAdcSize)) {
        return e;
    }
    if (adc.count > kAbfAdcCount) return kAbfErrChannels;
    const int channels = static_cast<int>(adc.count);
    h.nADCNumChannels = static_cast<int16_t>(channels);
    // The ABF 1.x interval is that of the interleaved stream.
    h.fADCSampleInterval = sequenceInterval / static_cast<float>(channels);
    int32_t unitsIndex[kAbfAdcCount] = {};
    for (int i = 0; i < channels; ++i) {
        unsigned char r[abf2::kAdcBytesRead];
        if (!readAt(adc.start + static_cast<int64_t>(i) * adc.recordBytes, sizeof r, r)) {
            return kAbfErrRead;
        }
        const int16_t c = loadI16(r + abf2::kAdcNum);
        if (c < 0 || c >= kAbfAdcCount) return kAbfErrAdcNumber;
        h.nADCSamplingSeq[i] = c;
        h.nTelegraphEnable[c] = loadI16(r + abf2::kTelegraphEnable);
        h.fTelegraphAdditGain[c] = loadF32(r + abf2::kTelegraphAdditGain);
        h.fADCProgrammableGain[c] = loadF32(r + abf2::kAdcProgrammableGain);
        h.fInstrumentScaleFactor[c] = loadF32(r + abf2::kInstrumentScaleFactor);
        h.fInstrumentOffset[c] = loadF32(r + abf2::kInstrumentOffset);
        h.fSignalGain[c] = loadF32(r + abf2::kSignalGain);
        h.fSignalOffset[c] = loadF32(r + abf2::kSignalOffset);
        unitsIndex[i] = loadI32(r + abf2::kAdcUnitsIndex);
    }

    // Strings: absent means no strings, so every units index must be 0.
    const Section strings = sectionAt(fh, abf2::kStringsSection);
    int64_t stringCount = 0;
    if (strings.block != 0) {
        if (strings.start > fileBytes) return kAbfErrStringsSection;
        if (strings.recordBytes < static_cast<uint32_t>(abf2::kStringsText)) {
            return kAbfErrStringsSize;
        }
        if (strings.recordBytes > fileBytes - strings.start) return kAbfErrStringsSection;
        stringCount = strings.count;
    }
    for (int i = 0; i < channels; ++i) {
        if (unitsIndex[i] < 0 || (unitsIndex[i] > 0 && unitsIndex[i] > stringCount)) {
            return kAbfErrUnitsIndex;
        }
    }
    char units[kAbfAdcCount][kAbfUnitsSize];
    std::memset(units, ' ', sizeof units);
    if (int e = findUnits(strings, unitsIndex, channels, units, readAt)) return e;
    for (int i = 0; i < channels; ++i) {
        std::memcpy(h.sADCUnits[h.nADCSamplingSeq[i]], units[i], kAbfUnitsSize);
    }

    const Section data = sectionAt(fh, abf2::kDataSection);
    if (data.block == 0 || data.start > fileBytes ||
        data.block > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return kAbfErrDataSection;
    }
    if (data.recordBytes != static_cast<uint32_t>(h.nDataFormat == 0 ? 2 : 4)) {
        return kAbfErrDataSampleSize;
    }
    if (!recordsFit(data, data.count, fileBytes)) return kAbfErrDataCount;
    if (data.count > std::numeric_limits<int32_t>::max()) return kAbfErrTooManySamples;
    const int64_t dataEnd = data.start + data.count * data.recordBytes;
    const int64_t protocolEnd = protocol.start + protocol.count * protocol.recordBytes;
    const int64_t adcEnd = adc.start + adc.count * adc.recordBytes;
    const int64_t stringsEnd = strings.start + (strings.block != 0 ? strings.recordBytes : 0);
    if (overlaps(data.start, dataEnd, protocol.start, protocolEnd) ||
        overlaps(data.start, dataEnd, adc.start, adcEnd) ||
        overlaps(data.start, dataEnd, strings.start, stringsEnd)) {
        return kAbfErrDataOverlap;
    }
    h.lDataSectionPtr = static_cast<int32_t>(data.block);
    h.lActualAcqLength = static_cast<int32_t>(data.count);
    h.dataSectionEnd = dataEnd;
    return kAbfOk;
}

}  // namespace mv

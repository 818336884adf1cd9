/*
 * Serves the readers of formats other than ABF: two tests recognise a file by its first bytes, and
 * fillPlainHeader describes one channel in ABF terms. The header is changed even when an error is
 * returned, so only an empty text means it is complete.
 */
#include "recording/stored_samples.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "recording/abf_reader.h"

namespace mv {

std::string fillPlainHeader(AbfHeader& h, int64_t sweepSamples, int64_t sweeps, double intervalUs,
                            bool int16Data) {
    abfInitHeader(h);
    if (sweepSamples < 1 || sweeps < 1) return "holds no samples";
    // Dividing keeps the test itself from overflowing: with 1000 sweeps, up to 2147483 samples
    // each are accepted, and the product below then fits 32 bits.
    if (sweepSamples > std::numeric_limits<int32_t>::max() / sweeps) {
        return "holds more than 2147483647 samples";
    }
    const float interval = static_cast<float>(intervalUs);
    // Tested after narrowing as well, since a tiny positive double such as 1e-60 becomes 0 as a
    // float. The negated comparison also catches NaN.
    if (!std::isfinite(intervalUs) || !(interval > 0.0f) || !std::isfinite(interval)) {
        return "has a sample interval that is not a positive number";
    }
    h.fFileVersionNumber = 0.0f;
    h.nOperationMode = sweeps > 1 ? kAbfEpisodic : 3;
    h.lActualAcqLength = static_cast<int32_t>(sweepSamples * sweeps);
    h.lActualEpisodes = static_cast<int32_t>(sweeps);
    h.lNumSamplesPerEpisode = static_cast<int32_t>(sweepSamples);
    h.nDataFormat = int16Data ? 0 : 1;
    h.nADCNumChannels = 1;
    h.fADCSampleInterval = interval;
    // The range and resolution of the usual 16-bit digitizer (±10 V): the scan file records them.
    h.fADCRange = 10.0f;
    h.lADCResolution = 32768;
    h.nADCSamplingSeq[0] = 0;
    // Blanks fill the field first, because setUnitLabels ends the unit at the first blank or zero.
    std::memset(h.sADCUnits[0], ' ', kAbfUnitsSize);
    std::memcpy(h.sADCUnits[0], "pA", 2);
    h.fADCProgrammableGain[0] = 1.0f;
    h.fInstrumentScaleFactor[0] = 1.0f;
    h.fSignalGain[0] = 1.0f;
    if (h.lNumSamplesPerEpisode > kAbfMaxFrameSamples && sweeps > 1) {
        return "has sweeps longer than " + std::to_string(kAbfMaxFrameSamples) + " samples";
    }
    return {};
}

bool startsAsHdf5(const unsigned char* head, std::size_t size) {
    static constexpr unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

bool startsAsAtf(const unsigned char* head, std::size_t size) {
    std::size_t at = 0;
    // A byte-order mark of UTF-8, as some editors save the export.
    if (size >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) at = 3;
    if (size >= at + 1 && head[at] == '"') ++at;
    // The byte after ATF must be a separator or the end, so text starting with "ATFX" is not
    // taken.
    return size >= at + 3 && std::memcmp(head + at, "ATF", 3) == 0 &&
           (size == at + 3 || head[at + 3] == '\t' || head[at + 3] == ' ' || head[at + 3] == '"' ||
            head[at + 3] == ',' || head[at + 3] == '\r' || head[at + 3] == '\n');
}

}  // namespace mv

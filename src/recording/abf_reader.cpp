/*
 * Turns the header of an ABF file, read from disk or held in memory, into a checked AbfHeader and
 * a frame layout. abfOpenRead and abfParseHeader both go through parseHeader, which picks a parser
 * by signature and then runs abfCheckHeader; they differ in the callback that fetches bytes at an
 * offset. abfOpenRead goes on to abfFrameGeometry, whose divisions rely on those checks having
 * passed. The FILE* reaches the handle after every step has succeeded; until then each failing
 * path closes it.
 */
#include "recording/abf_reader.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "recording/abf1_header.h"
#include "recording/abf2_header.h"

namespace mv {

void abfInitHeader(AbfHeader& h) {
    h = AbfHeader{};
    for (int i = 0; i < kAbfAdcCount; ++i) {
        // -1 lies outside 0..15, so a sequence the parser leaves unfilled fails abfCheckHeader
        // with kAbfErrSamplingSeq.
        h.nADCSamplingSeq[i] = -1;
        std::memset(h.sADCUnits[i], ' ', kAbfUnitsSize);
        h.fTelegraphAdditGain[i] = 1.0f;
    }
}

void abfAdcToUserFactors(const AbfHeader& h, int c, float& factor, float& shift) {
    if (c < 0 || c >= kAbfAdcCount) {
        factor = 1.0f;
        shift = 0.0f;
        return;
    }
    float product = h.fInstrumentScaleFactor[c] * h.fADCProgrammableGain[c];
    if (h.nSignalType != 0) product *= h.fSignalGain[c];
    if (h.nTelegraphEnable[c] != 0) product *= h.fTelegraphAdditGain[c];
    if (product == 0.0f) product = 1.0f;
    // With a range of 10 V, a product of 0.01 and 32768 counts, one count is 10 / 0.01 / 32768,
    // about 0.0305 user units.
    factor = h.fADCRange / product / static_cast<float>(h.lADCResolution);
    shift = h.fInstrumentOffset[c];
    if (h.nSignalType != 0) shift -= h.fSignalOffset[c];
}

int abfCheckHeader(const AbfHeader& h) {
    // Must come first: abfChannelSamples and the sweep checks below divide by this count.
    if (h.nADCNumChannels < 1 || h.nADCNumChannels > kAbfAdcCount) return kAbfErrChannels;
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(h.fADCSampleInterval > 0.0f) || !std::isfinite(h.fADCSampleInterval)) {
        return kAbfErrInterval;
    }
    const int64_t dataStart = abfDataStart(h);
    // With a 2048-byte header, pointer 4 gives byte 2048 and passes; pointer 3 gives 1536, inside
    // the header, and is refused.
    if (h.lDataSectionPtr < 0 || dataStart < h.headerBytes || dataStart > h.fileBytes) {
        return kAbfErrDataPointer;
    }
    if (h.lActualAcqLength < 0) return kAbfErrAcqNegative;
    if (abfChannelSamples(h) < 1) return kAbfErrNoSamples;
    if (h.nOperationMode == kAbfEpisodic) {
        // Passing this also makes lNumSamplesPerEpisode positive, which abfFrameGeometry needs as
        // a divisor.
        if (h.lNumSamplesPerEpisode / h.nADCNumChannels < 1) return kAbfErrEpisodeLength;
        if (h.lNumSamplesPerEpisode / h.nADCNumChannels > kAbfMaxFrameSamples) {
            return kAbfErrSweepTooLong;
        }
    }
    if (h.lADCResolution <= 0) return kAbfErrResolution;
    const int channel = h.nADCSamplingSeq[0];
    if (channel < 0 || channel >= kAbfAdcCount) return kAbfErrSamplingSeq;
    // Real samples are already in user units, so their scaling fields may hold anything.
    if (h.nDataFormat == 0) {
        float factor = 0.0f, shift = 0.0f;
        abfAdcToUserFactors(h, channel, factor, shift);
        if (!std::isfinite(factor) || !std::isfinite(shift)) return kAbfErrScaling;
    }
    return kAbfOk;
}

int abfFrameGeometry(const AbfHeader& h, int32_t& samplesPerFrame, int32_t& frameCount) {
    const int64_t channelSamples = abfChannelSamples(h);
    if (h.nOperationMode == kAbfEpisodic) {
        // samplesPerFrame is not read on this path. With 2500 stored samples and 1000 per sweep,
        // held is 3: a header count of 2 is kept, while 0 or 5 becomes 3.
        const int32_t perSweep = h.lNumSamplesPerEpisode / h.nADCNumChannels;
        // The header's sweep count, unless it is not positive or promises more sweeps than the
        // data section can hold; then the sweeps the data section holds, a partial one counted.
        const int64_t held =
            (h.lActualAcqLength + h.lNumSamplesPerEpisode - 1LL) / h.lNumSamplesPerEpisode;
        const int64_t sweeps =
            (h.lActualEpisodes >= 1 && h.lActualEpisodes <= held) ? h.lActualEpisodes : held;
        samplesPerFrame = perSweep;
        frameCount = static_cast<int32_t>(sweeps);
        return kAbfOk;
    }
    if (samplesPerFrame < 1) return kAbfErrFrameLength;
    int64_t length = samplesPerFrame;
    if (length > kAbfMaxContinuousFrame) length = kAbfMaxContinuousFrame;
    if (length > channelSamples) length = channelSamples;
    samplesPerFrame = static_cast<int32_t>(length);
    // 250000 samples with a request of 200000 give a length of 103224 and 3 frames, the last one
    // partly filled.
    frameCount = static_cast<int32_t>((channelSamples + length - 1) / length);
    return kAbfOk;
}

namespace {

// Signature, the parser of that format, then the checks. `head` holds the first `headBytes`
// bytes of the file (up to 6144); ABF 2 sections are read through `readAt`.
int parseHeader(const unsigned char* head, std::size_t headBytes, int64_t fileBytes,
                const AbfReadAt& readAt, AbfHeader& h) {
    if (headBytes < 4) return kAbfErrNotAbf;
    int error = kAbfErrNotAbf;
    if (std::memcmp(head, "ABF ", 4) == 0) {
        error = parseAbf1Header(head, headBytes, fileBytes, h);
    } else if (std::memcmp(head, "ABF2", 4) == 0) {
        error = parseAbf2Header(fileBytes, readAt, h);
    }
    if (error != kAbfOk) return error;
    return abfCheckHeader(h);
}

}  // namespace

int abfParseHeader(const unsigned char* bytes, std::size_t available, int64_t fileBytes,
                   AbfHeader& h) {
    const AbfReadAt fromMemory = [&](int64_t offset, std::size_t n, unsigned char* out) {
        // Compares n with what remains after offset instead of adding the two, so a huge n cannot
        // wrap around and pass.
        if (offset < 0 || static_cast<uint64_t>(offset) > available ||
            n > available - static_cast<std::size_t>(offset)) {
            return false;
        }
        std::memcpy(out, bytes + offset, n);
        return true;
    };
    const std::size_t head = available < kAbfLongHeader ? available : kAbfLongHeader;
    return parseHeader(bytes, head, fileBytes, fromMemory, h);
}

int abfOpenRead(const std::string& path, AbfHandle& handle, unsigned /*flags*/, AbfHeader& h,
                int32_t& samplesPerFrame, int32_t& frameCount, int& error) {
    handle.file = nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = kAbfErrOpen;
        return 0;
    }
    struct stat st {};
    // Asks about the open stream, not the path, so the size used below belongs to the file being
    // read.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        error = kAbfErrNotRegular;
        return 0;
    }
    const int64_t fileBytes = st.st_size;
    unsigned char bytes[kAbfLongHeader];
    const std::size_t wanted =
        fileBytes < kAbfLongHeader ? static_cast<std::size_t>(fileBytes) : kAbfLongHeader;
    const std::size_t got = std::fread(bytes, 1, wanted, f);
    if (got != wanted) {
        std::fclose(f);
        error = kAbfErrRead;
        return 0;
    }
    // Moves the stream's position, so the leading bytes have to be in the buffer before parsing
    // starts.
    const AbfReadAt fromFile = [f](int64_t offset, std::size_t n, unsigned char* out) {
        return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, n, f) == n;
    };
    error = parseHeader(bytes, got, fileBytes, fromFile, h);
    if (error == kAbfOk) error = abfFrameGeometry(h, samplesPerFrame, frameCount);
    if (error != kAbfOk) {
        std::fclose(f);
        return 0;
    }
    handle.file = f;
    return 1;
}

int abfClose(AbfHandle& handle, int& error) {
    if (!handle.file) {
        error = kAbfErrNotOpen;
        return 0;
    }
    const int rc = std::fclose(handle.file);
    // Cleared even when fclose fails, because the stream may not be used again after either
    // result.
    handle.file = nullptr;
    error = rc == 0 ? kAbfOk : kAbfErrClose;
    return rc == 0 ? 1 : 0;
}

}  // namespace mv

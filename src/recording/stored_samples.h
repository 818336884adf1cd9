// Recordings stored in other formats than ABF: the samples come from a source the format's
// reader opened, and the header facts from a plain header the reader fills as an ABF reader
// would (one channel, samples in pA), so that everything after the reader reads them alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recording/abf_header.h"

namespace mv {

// What the reader decided about a file, for --info and the messages.
struct RecordingFormat {
    std::string name;        // "ABF 1", "ABF 2", "ATF 1.0", "NWB 2.6.0"
    std::string analysed;    // the series or columns analysed; empty for ABF
    std::string storedUnit;  // the unit as the file names it
    double unitToPa = 1.0;   // stored unit -> pA
};

class StoredSamples {
  public:
    virtual ~StoredSamples() = default;
    // Reads stored samples [first, first + count): 16-bit counts as floats for int16 data, else
    // values in pA. Returns how many were read (fewer when the data ends or a read fails).
    // `scratch` is the caller's buffer, grown as needed.
    virtual int read(int64_t first, int count, float* out,
                     std::vector<unsigned char>& scratch) const = 0;
};

// A recording opened by another format's reader.
struct OpenedSource {
    AbfHeader header;
    float adcScale = 1.0f;  // pA per count for int16 data; for real data the step of the values
    float adcShift = 0.0f;
    RecordingFormat format;
    std::shared_ptr<const StoredSamples> source;
};

// Fills `h` for one channel in pA: `sweeps` sweeps of `sweepSamples` samples (continuous when
// `sweeps` is 1) at `intervalUs`, int16 or real data. Returns an empty text, or why such a
// recording cannot be held (too many samples, an interval that is not a positive number).
std::string fillPlainHeader(AbfHeader& h, int64_t sweepSamples, int64_t sweeps, double intervalUs,
                            bool int16Data);

// Whether `head` (the first bytes of a file) starts as an HDF5 file or an Axon text file.
bool startsAsHdf5(const unsigned char* head, std::size_t size);
bool startsAsAtf(const unsigned char* head, std::size_t size);

}  // namespace mv

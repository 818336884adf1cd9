#include "recording/abf_errors.h"

#include <cstdio>

namespace mv {

namespace {

const char* problemOf(int error) {
    switch (error) {
        case kAbfErrOpen:
            return "cannot be opened for reading";
        case kAbfErrNotRegular:
            return "is not a regular file";
        case kAbfErrRead:
            return "could not be read";
        case kAbfErrNotAbf:
            return "is not an ABF file (no \"ABF \" signature)";
        case kAbfErrAbf2:
            return "is an ABF 2 file; only ABF 1.x files can be read";
        case kAbfErrShortFile:
            return "ends inside its header";
        case kAbfErrMsBinFormat:
            return "stores its header in Microsoft binary reals";
        case kAbfErrChannels:
            return "has a channel count outside 1..16";
        case kAbfErrInterval:
            return "has a sample interval that is not a positive number";
        case kAbfErrDataPointer:
            return "has its data section inside the header or past the end";
        case kAbfErrAcqNegative:
            return "has a negative sample count";
        case kAbfErrNoSamples:
            return "holds no samples";
        case kAbfErrEpisodeLength:
            return "has sweeps of less than one sample per channel";
        case kAbfErrSweepTooLong:
            return "has sweeps longer than 16777216 samples";
        case kAbfErrResolution:
            return "has an ADC resolution of 0 or below";
        case kAbfErrSamplingSeq:
            return "samples first an ADC channel outside 0..15";
        case kAbfErrScaling:
            return "has an ADC scaling that is not a finite number";
        case kAbfErrFrameLength:
            return "cannot be cut into frames of less than 1 sample";
        case kAbfErrNotOpen:
            return "is not open";
        case kAbfErrClose:
            return "could not be closed";
        case kAbfErrDataFile:
            return "cannot be opened to read its samples";
        default:
            return nullptr;
    }
}

}  // namespace

int abfErrorText(int error, const std::string& path, char* buffer, int length) {
    const char* problem = problemOf(error);
    if (!problem || !buffer || length <= 0) return 0;
    std::snprintf(buffer, static_cast<size_t>(length), "%s %s", path.c_str(), problem);
    return 1;
}

}  // namespace mv

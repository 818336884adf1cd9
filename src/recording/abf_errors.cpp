/*
 * Turns the ABF reader's error numbers into English and builds the message for one file.
 * abfProblemText holds the wording, and abfErrorText puts the path in front of it to complete the
 * sentence. A number without wording gives null in the first, which the second reports as 0.
 */
#include "recording/abf_errors.h"

#include <cstdio>

namespace mv {

// Each text starts with a verb because the file's path is its subject. The texts are string
// literals, so the pointer stays valid and must not be freed. The switch is on a plain int, so a
// new AbfError without a case here simply ends in the default.
const char* abfProblemText(int error) {
    switch (error) {
        case kAbfErrOpen:
            return "cannot be opened for reading";
        case kAbfErrNotRegular:
            return "is not a regular file";
        case kAbfErrRead:
            return "could not be read";
        case kAbfErrNotAbf:
            return "is not an ABF file (no \"ABF \" or \"ABF2\" signature)";
        case kAbfErrAbf2Version:
            return "is an ABF 2 file of an unknown version";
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
        // The number is written out by hand (2^24) and has to stay in step with
        // kAbfMaxFrameSamples.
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
        // checkRecords gives this number for a record count below 1 too, not just for a misplaced
        // section.
        case kAbfErrProtocolSection:
            return "has no protocol section inside the file";
        case kAbfErrProtocolSize:
            return "has a protocol record too small to read";
        case kAbfErrAdcSection:
            return "has no ADC section inside the file";
        case kAbfErrAdcSize:
            return "has ADC records too small to read";
        case kAbfErrAdcNumber:
            return "has an ADC record for a channel outside 0..15";
        case kAbfErrStringsSection:
            return "has its strings section outside the file";
        case kAbfErrStringsSize:
            return "has a strings section shorter than its header";
        // Negative indexes end here as well.
        case kAbfErrUnitsIndex:
            return "names a units string that its strings section does not hold";
        case kAbfErrDataSection:
            return "has no data section inside the file";
        case kAbfErrDataOverlap:
            return "has its data section over its protocol, ADC or strings section";
        case kAbfErrDataSampleSize:
            return "has a data sample size that disagrees with its data format";
        case kAbfErrDataCount:
            return "has a data section whose sample count disagrees with its size";
        // The limit is the largest int32_t, since lActualAcqLength holds the count in 32 bits.
        case kAbfErrTooManySamples:
            return "holds more than 2147483647 samples";
        case kAbfErrAtf:
            return "is not a readable Axon text file";
        case kAbfErrNwb:
            return "is not a readable NWB file";
        default:
            return nullptr;
    }
}

int abfErrorText(int error, const std::string& path, char* buffer, int length) {
    const char* problem = abfProblemText(error);
    // Tested before anything is written, which keeps the buffer untouched on a 0 return. A
    // negative length would also turn into a huge size in the cast below.
    if (!problem || !buffer || length <= 0) return 0;
    // Cutting is not reported: with length 10, "a.abf is not open" becomes "a.abf is " plus the
    // terminating zero, and the result is still 1. The path is an argument, not the format, so a
    // percent sign in it is copied as it is.
    std::snprintf(buffer, static_cast<size_t>(length), "%s %s", path.c_str(), problem);
    return 1;
}

}  // namespace mv

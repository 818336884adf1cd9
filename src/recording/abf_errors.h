// Error numbers of the ABF reader, one per distinct failure, and their texts.
#pragma once

#include <string>

namespace mv {

enum AbfError : int {
    kAbfOk = 0,
    kAbfErrOpen = 1001,    // the file cannot be opened for reading
    kAbfErrNotRegular,     // a directory or device, not a file
    kAbfErrRead,           // reading the header failed
    kAbfErrNotAbf,         // no ABF signature
    kAbfErrAbf2Version,    // an "ABF2" signature with a major version other than 2
    kAbfErrShortFile,      // the file ends inside its header
    kAbfErrMsBinFormat,    // header reals in Microsoft binary format
    kAbfErrChannels,       // channel count outside 1..16
    kAbfErrInterval,       // sample interval not a positive finite number
    kAbfErrDataPointer,    // data section inside the header or past the end of the file
    kAbfErrAcqNegative,    // negative sample count
    kAbfErrNoSamples,      // no sample of the analysed channel
    kAbfErrEpisodeLength,  // episodic file with less than one sample per channel and sweep
    kAbfErrSweepTooLong,   // sweeps longer than kAbfMaxFrameSamples samples of one channel
    kAbfErrResolution,     // ADC resolution 0 or negative
    kAbfErrSamplingSeq,    // first sampled channel outside 0..15
    kAbfErrScaling,        // ADC scaling of the analysed channel not a finite number
    kAbfErrFrameLength,    // requested frame length below 1 sample
    kAbfErrNotOpen,        // close of a handle that is not open
    kAbfErrClose,          // the file could not be closed
    kAbfErrDataFile,       // the data file cannot be opened for the frame reads
    // ABF 2 sections. A section "outside" starts in the 512-byte file header (block 0, which
    // also stands for a missing section) or ends past the end of the file.
    kAbfErrProtocolSection,  // protocol section missing or outside the file
    kAbfErrProtocolSize,     // protocol record too small for the fields read
    kAbfErrAdcSection,       // ADC section missing or outside the file
    kAbfErrAdcSize,          // ADC records too small for the fields read
    kAbfErrAdcNumber,        // an ADC record of a physical channel outside 0..15
    kAbfErrStringsSection,   // strings section outside the file
    kAbfErrStringsSize,      // strings section shorter than its own header
    kAbfErrUnitsIndex,       // a units string index below 0 or past the strings held
    kAbfErrDataSection,      // data section missing or starting outside the file
    kAbfErrDataOverlap,      // data section over the protocol, ADC or strings section
    kAbfErrDataSampleSize,   // data record size other than the sample size of nDataFormat
    kAbfErrDataCount,        // data entry count negative or more than the file holds
    kAbfErrTooManySamples,   // more samples than a 32-bit count holds
    // Other formats; the reader's own reason goes with the number (RecordingOpenError).
    kAbfErrAtf,  // an Axon text file that cannot be read
    kAbfErrNwb,  // an NWB (HDF5) file that cannot be read
    kAbfErrLast = kAbfErrNwb,
};

// What is wrong with the file for `error` ("cannot be opened for reading"), or null when the
// number has no text (0 included).
const char* abfProblemText(int error);

// Writes the text of `error` for the file `path` into `buffer` (at most `length` bytes with the
// terminating zero, cut if longer): the file, then what is wrong with it. Returns 1, or 0 with
// `buffer` untouched when the number has no text (0 included).
int abfErrorText(int error, const std::string& path, char* buffer, int length);

}  // namespace mv

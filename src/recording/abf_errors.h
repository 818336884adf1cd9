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
    kAbfErrAbf2,           // an ABF 2 file, which this reader does not take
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
};

// Writes the text of `error` for the file `path` into `buffer` (at most `length` bytes with the
// terminating zero, cut if longer): the file, then what is wrong with it. Returns 1, or 0 with
// `buffer` untouched when the number has no text (0 included).
int abfErrorText(int error, const std::string& path, char* buffer, int length);

}  // namespace mv

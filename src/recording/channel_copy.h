// A copy of a recording's file with values added to its analysed channel, for checks that run
// the detection on a recording with known events put in. The file is streamed block by block,
// so the copy of a long recording costs no more memory than a short one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "recording/recording.h"

namespace mv {

// A stretch of the analysed channel to add to: values from sample `first` on.
struct ChannelPatch {
    size_t first = 0;
    std::vector<float> values;
};

// Writes the whole file of `recording` to `path` (through the atomic writer: whole or not at all)
// with `patches` (user units, in increasing order of `first`, not overlapping) added to the
// analysed channel: 16-bit counts rounded and held to their range, reals added as they are.
// Samples past the end of the file are left out. False with `error` set when the source cannot
// be read or the copy cannot be written.
bool writePatchedCopy(const Recording& recording, const std::vector<ChannelPatch>& patches,
                      const std::string& path, std::string& error);

}  // namespace mv

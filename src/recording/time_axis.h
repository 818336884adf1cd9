// The time axis of a run: element i is i sample intervals of the analysed channel, in ms.
// Detection and the display index it by frame position (0 = a frame's first sample).
#pragma once

#include <vector>

#include "recording/abf_header.h"

namespace mv {

// Sizes `axis` to `readSamples` and sets element i = i × fADCSampleInterval × nADCNumChannels
// / 1000 in 64-bit reals. Allocates once per run.
void fillTimeAxis(std::vector<double>& axis, const AbfHeader& h, int readSamples);

}  // namespace mv

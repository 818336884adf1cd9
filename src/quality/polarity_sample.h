// The polarity a recording shows, cheaply: the suggestion's polarity decision on a bounded
// sample of frames spread evenly over the recording, read as detection reads them. For a word
// after a run (does the trigger look the way the events go?), never for a result.
#pragma once

#include <cstdint>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "quality/polarity.h"

namespace mv {

// About 50 s at 20 kHz: a recording with events shows dozens of them there, while the reading
// stays a small share of a run's.
inline constexpr int64_t kPolaritySampleSamples = int64_t{1} << 20;

// The polarity of `path` read with `params` (copied) from at most kPolaritySampleSamples samples
// (at least one frame). Undecided (sign 0) when the file cannot be read or the sample shows too
// little; the reader's own reports go to `host`.
PolarityDecision samplePolarity(const DetectParams& params, const std::string& path, Host& host);

}  // namespace mv

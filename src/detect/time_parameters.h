// Brings the time parameters into range against the sample interval before a file's frames are
// analysed, so that every window spans at least one sample and the differentiation window at
// most 200. The parameters themselves change and stay changed after the run.
#pragma once

#include "params/detect_params.h"

namespace mv {

void clampTimeParameters(DetectParams& params, float sampleIntervalMs);

}  // namespace mv

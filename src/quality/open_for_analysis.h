// Opening a recording for an analysis outside a run: the run's reader and the run's clamped time
// parameters, on the analysis's own copy of the parameters.
#pragma once

#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/abf_header.h"

namespace mv {

// Opens `path` with `p` (the caller's copy; its recording state is reset first) and clamps the
// time parameters to the sample interval as a run does. False with `error` set when the file
// cannot be read as a recording (the reader's own report goes to `host`); else the caller closes
// it with CloseRecording(p).
bool openForAnalysis(DetectParams& p, const std::string& path, AbfHeader& h, std::string& error,
                     Host& host);

}  // namespace mv

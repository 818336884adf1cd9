// Opening a recording for an analysis outside a run: the run's reader and the run's clamped time
// parameters, on the analysis's own copy of the parameters.
#pragma once

#include <optional>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "recording/recording.h"

namespace mv {

struct AnalysisRecording {
    Recording recording;
    FrameGeometry geometry;
};

// Opens `path` and examines it with `p` (the caller's copy: frame length and list follow the
// file) and clamps the time parameters to the sample interval as a run does. Nothing, with
// `error` set, when the file cannot be read as a recording (the reader's own report goes to
// `host`).
std::optional<AnalysisRecording> openForAnalysis(DetectParams& p, const std::string& path,
                                                 std::string& error, Host& host);

}  // namespace mv

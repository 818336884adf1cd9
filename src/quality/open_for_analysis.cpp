/*
 * Examines a recording and clamps the time parameters in one step, handing back the open recording
 * together with its geometry.
 */
#include "quality/open_for_analysis.h"

#include <utility>

#include "detect/time_parameters.h"

namespace mv {

std::optional<AnalysisRecording> openForAnalysis(DetectParams& p, const std::string& path,
                                                 std::string& error, Host& host) {
    FrameGeometry geometry;
    std::optional<Recording> recording = examineRecording(p, path, host, &geometry);
    if (!recording) {
        error = "cannot read the recording " + path;
        return std::nullopt;
    }
    // Only possible after the examination, which supplies the sample interval.
    clampTimeParameters(p, geometry.sampleIntervalMs);
    return AnalysisRecording{std::move(*recording), geometry};
}

}  // namespace mv

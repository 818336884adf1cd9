#include "quality/open_for_analysis.h"

#include "detect/time_parameters.h"
#include "recording/recording_geometry.h"
#include "recording/unit_labels.h"

namespace mv {

bool openForAnalysis(DetectParams& p, const std::string& path, AbfHeader& h, std::string& error,
                     Host& host) {
    p.rec = RecordingInfo{};
    UnitLabels labels;
    if (GetInfo(p, path, host) != 1 || OpenRecording(p, path, h, labels, host) != 1) {
        error = "cannot read the recording " + path;
        return false;
    }
    clampTimeParameters(p, p.rec.sampleIntervalMs);
    return true;
}

}  // namespace mv

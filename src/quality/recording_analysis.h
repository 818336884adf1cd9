// The detection of a whole recording as the run driver's frame loop does it (frame reader, then
// detection, frame after frame, detection state reset at the first frame), with the events kept
// in memory instead of written out. Nothing is drawn and no result file is written.
#pragma once

#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"

namespace mv {

struct DetectedEvent {
    double timeMs = 0.0;       // trigger time from the start of the recording
    float amplitudePa = 0.0f;  // signed
    float riseTimeMs = -1.0f;  // 10-90 %, -1 when not measured
    char type = '1';
};

struct RecordingAnalysis {
    std::vector<DetectedEvent> events;  // in time order
    float sampleIntervalMs = 0.0f;
    int frames = 0;
};

// Analyses every frame of `path` with a copy of `inEffect` (sweep display and review off).
// False with `error` set when the file cannot be opened as a recording; the reader's own report
// goes to `host`.
bool analyseRecording(const DetectParams& inEffect, const std::string& path, RecordingAnalysis& out,
                      std::string& error, Host& host);

}  // namespace mv

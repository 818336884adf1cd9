// Prefetch across the files of a batch: while the last frames of one recording are detected,
// the next one is opened and its first frames are prepared, so that a batch of many short
// recordings keeps both threads busy at the change of file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "recording/recording.h"
#include "run/frame_pipeline.h"

namespace mv {

// The passes the run of `recording` will begin when a batch (not a single file) reaches it
// with `params`, the worker's record as the previous file's detection started: the header's
// frame geometry and frame list, the time parameters clamped to its sample interval, the
// autoscale pass when one is due, then the detection pass. Empty when it has no frames. Only a
// guess: the run takes the passes over only when they prepare exactly what it asks for.
std::vector<FramePass> expectedPasses(const DetectParams& params, const Recording& recording);

// The batch's next recording, opened ahead (the open's failure is left for the run to report).
struct NextRecording {
    std::string path;
    std::unique_ptr<Recording> recording;

    // Opens `path` and queues its expected passes on `preparer`.
    void open(const std::string& nextPath, const DetectParams& params, FramePreparer& preparer);
    // The recording opened ahead for `wanted`, or nothing.
    std::unique_ptr<Recording> take(const std::string& wanted);
};

}  // namespace mv

// The run of one data file on the worker thread: open the recording, allocate the per-file
// buffers, clamp the time parameters, decide the display limits (autoscale pass), walk the
// frames of the frame list (read, draw, detect, progress, step), and, unless cancelled, write
// the result files.
#pragma once

#include <string>

#include "detect/detection_state.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "recording/recording.h"
#include "run/run_context.h"
#include "run/run_state.h"

namespace mv {

// What became of a run beyond its result.
struct RunReport {
    // The frame loop was cancelled, or the run was cancelled or interrupted while writing the
    // results: none of this run's result files is put in place.
    bool cancelled = false;
    bool outputFailed = false;  // a result file could not be written (reported where it failed)
    int frames = 0;             // frames analysed
    int events = 0;             // events stored
};

// Runs `recording` on the run state `run` in `context`: with its record, cut into frames as the
// record says (frameGeometry; the frame list as the header examination left it);
// `detection` is the batch's detection state. Samples that are not finite are reported once, as
// a warning with their count and first position. The result files go where `names` (the batch's
// result names) says, beside the data file without it. Returns 1 when the file was processed,
// also when cancelled, and 0 when it has no frames for these parameters or its buffers could not
// be allocated. Memory is fixed per file (about 4 MB of event storage plus the traces); a frame
// allocates nothing.
// What the run decides on its own (time parameters clamped, scaling mode and limits, the display
// and review switches as the user left them) is left in `run`, whatever the result; the
// program's parameter record is not reached.
int RunFile(RunState& run, const Recording& recording, const RunContext& context,
            DetectionState& detection, RunReport* report = nullptr, ResultNames* names = nullptr);

// As above on a run state of `params`, written back into them after the run
// (RunState::writeBackTo): what a program that adopts every decision does.
int RunFile(DetectParams& params, const Recording& recording, const RunContext& context,
            DetectionState& detection, RunReport* report = nullptr, ResultNames* names = nullptr);

// Opens `path` ("Error opening file\n" when it cannot be) and runs it as above; 0 when it could
// not be opened.
int RunFile(DetectParams& params, const std::string& path, const RunContext& context,
            DetectionState& detection, RunReport* report = nullptr, ResultNames* names = nullptr);

}  // namespace mv

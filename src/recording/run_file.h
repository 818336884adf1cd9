// The run of one data file on the worker thread: open the recording, allocate the per-file
// buffers, clamp the time parameters, decide the display limits (autoscale pass), walk the
// frames of the frame list (read, draw, detect, progress, step), and, unless cancelled, write
// the result files.
#pragma once

#include <functional>
#include <string>

#include "detect/detect_marks.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "plot/plot_context.h"
#include "recording/progress_state.h"

namespace mv {

// What became of a run beyond its result.
struct RunReport {
    // The frame loop was cancelled (no result files), or the run was interrupted while writing
    // them (the file being written is not put in place, later ones are not started).
    bool cancelled = false;
    bool outputFailed = false;  // a result file could not be written (reported where it failed)
    int frames = 0;             // frames analysed
    int events = 0;             // events stored
};

// Called on the worker thread after each frame drawn with the sweep display on, once detection
// has drawn its marks and the canvas has presented the finished frame: `path` is the recording,
// `frameNumber` counts from 1. The console saves the frame's picture here.
using FrameShown = std::function<void(const std::string& path, int frameNumber)>;

// Runs `path` with the parameters and geometry in `params` (GetInfo has run). Draws through
// `plot` (nothing without a canvas) and `marks`; `frameShown`, when given, follows every frame
// drawn. The result files go where `names` (the batch's result names) says, beside the data file
// without it. Returns 1 when the file was processed, also
// when cancelled, and 0 when the recording could not be opened. Memory is fixed per file
// (about 4 MB of event storage plus the traces); a frame allocates nothing.
int RunFile(DetectParams& params, const std::string& path, ProgressState& progress,
            PlotContext& plot, DetectMarks& marks, RunReport* report = nullptr,
            const FrameShown& frameShown = {}, ResultNames* names = nullptr);

}  // namespace mv

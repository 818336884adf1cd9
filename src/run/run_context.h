// What a run works with besides its parameter record, handed to it explicitly: the host's
// services, the progress record, the plot context, the marks (whose reviewStep is the
// event-by-event review) and what follows each frame drawn. Everything named here is used on
// the worker thread while the run lasts; the program that owns it leaves it alone meanwhile,
// apart from the progress record's atomics.
#pragma once

#include <functional>
#include <string>

#include "detect/detect_marks.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"

namespace mv {

// Called on the worker thread after each frame drawn with the sweep display on, once detection
// has drawn its marks and the canvas has presented the finished frame: `path` is the recording,
// `frameNumber` counts from 1. The console saves the frame's picture here.
using FrameShown = std::function<void(const std::string& path, int frameNumber)>;

// Called on the worker thread when the frame loop of `recording` has run to its end (not
// cancelled), after its result files: the events stored, the parameters the run used (time
// parameters clamped), the recording's frames and the number of frames analysed. The summaries
// take the events here and read what they need of the recording through the run's, open until
// the hook returns.
struct EventTable;
struct FrameGeometry;
class Recording;
using FileAnalysed =
    std::function<void(const Recording& recording, const EventTable& table,
                       const DetectParams& params, const FrameGeometry& geometry, int frames)>;

class FramePreparer;

struct RunContext {
    Host& host;
    ProgressState& progress;
    PlotContext& plot;   // draws nothing without a canvas
    DetectMarks& marks;  // NoMarks when nothing is drawn
    FrameShown frameShown = {};
    FileAnalysed fileAnalysed = {};
    // Prepares the frames on a second thread (run/frame_pipeline.h); none: the run reads them
    // itself. The batch sets it for a run of two threads.
    FramePreparer* preparer = nullptr;
};

}  // namespace mv

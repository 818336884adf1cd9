// Event detection over one frame: trigger scan, then for each trigger inside the frame its
// onset, baseline, peak, type, measurements and rejection, its marks, storing and review; for
// sweep-by-sweep episodic recordings the sweep's window means at the end.
#pragma once

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"

namespace mv {

// Detects the events of frame `frameNumber` (from 1) in `traces` (the analysed stretch as
// ReadFrame delivers it, views indexed -200 .. N + 2047) and stores the eligible ones in
// `table`, cut as `geometry` says (sample interval, frame length, sweeps). The review may switch
// the display flags of `params`. Carries `state` from
// call to call. Marks go to `marks` while the sweep display is on; after a review step that
// leaves Cancel in `progress.lastButton` the frame's remaining triggers are skipped.
// A full trigger list is reported through `host`.
//
// Traces shorter than the frame length's stretch are left alone (nothing is detected). The
// time axis of the frame is the display's business: the marks carry frame positions.
//
// Allocates nothing (the trigger list lives on the stack, 24 KB); every walk stays inside the
// stretch whatever the parameters. Cost: one pass over the stretch plus, per event, the lengths
// of its windows. Worker thread only.
void detectFrame(DetectParams& params, const FrameGeometry& geometry, DetectionState& state,
                 EventTable& table, const FrameTraces& traces, int frameNumber, DetectMarks& marks,
                 ProgressState& progress, Host& host);

}  // namespace mv

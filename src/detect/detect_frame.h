// Event detection over one frame: trigger scan, then for each trigger inside the frame its
// onset, baseline, peak, type, measurements and rejection, its marks, storing and review; for
// sweep-by-sweep episodic recordings the sweep's window means at the end.
#pragma once

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "detect/event_work.h"
#include "detect/template_events.h"
#include "params/detect_params.h"
#include "params/review_mode.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"

namespace mv {

// Detects the events of frame `frameNumber` (from 1) in `traces` (the analysed stretch as
// ReadFrame delivers it, views indexed -200 .. N + 2047) and stores the eligible ones in
// `table`, cut as `geometry` says (sample interval, frame length, sweeps). The event-by-event
// review may switch `live` (the sweep display, the review mode). Carries `state` from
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
//
// With `feed`, the events the deconvolution detector found in this frame are measured too: alone,
// or merged with the derivative triggers (an event of both lies 3 ms before to 1 ms after its
// trigger and is measured once, at the trigger); table.foundBy says which method found each.
void detectFrame(const DetectParams& params, LiveSwitches& live, const FrameGeometry& geometry,
                 DetectionState& state, EventTable& table, const FrameTraces& traces,
                 int frameNumber, DetectMarks& marks, ProgressState& progress, Host& host,
                 TemplateFeed* feed = nullptr);

// What detection makes of a trigger at a place the user chose.
struct ForcedEvent {
    bool found = false;     // the place lay inside the frame and was processed
    EventWork work;         // its values; `type` as classified (1, 2 or 3), before the rules
    bool rejected = false;  // the inverted-event or half-width rule would have removed it
    bool eligible = false;  // detection would have stored it (export flag, minimum amplitude)
    float timeMs = 0.0f;    // its time as the event table holds it
};

// Processes frame `frameNumber` as detectFrame does from `state` (the state the frame began
// with), with `forced` (a frame position, 1 .. N - 1) added to the triggers the scan confirms,
// and returns the event of that trigger: onset, baseline, peak, type, measurements as for a
// detected event, the triggers before it processed first for their effect on the state, the
// next trigger bounding it. Nothing is drawn, stored or waited for.
ForcedEvent detectForcedEvent(const DetectParams& params, const FrameGeometry& geometry,
                              DetectionState state, const FrameTraces& traces, int frameNumber,
                              int forced, Host& host);

}  // namespace mv

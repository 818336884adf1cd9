// One detection pass over one opened recording, as a run does it: the frame traces, the event
// table, the deconvolution detector's events with their feed, and the detection state carried
// from frame to frame, frame after frame in the order of a frame list. The run, the injection
// check and the review all detect through it, so that their events agree to the bit.
//
// What each of them does around a frame (drawing, stepping, keeping the state a frame began
// with) goes through FrameHooks; where the frames come from may be handed over too (a preparer
// on another thread), else they are read here. One owner, one thread.
#pragma once

#include <vector>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "detect/template_events.h"
#include "params/detect_params.h"
#include "params/review_mode.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"

namespace mv {

// What a pass does around each frame; every hook may be left as it is.
struct FrameHooks {
    virtual ~FrameHooks() = default;
    // Before frame `index` of the list is read: false ends the pass there (not completed).
    virtual bool proceed(int index) {
        (void)index;
        return true;
    }
    // The traces of frame `frame` (the list's `index`-th) when they come from elsewhere, with
    // `filtered` false when the filter could not run; null: read here.
    virtual const FrameTraces* prepared(int index, int frame, bool& filtered) {
        (void)index, (void)frame, (void)filtered;
        return nullptr;
    }
    // The frame read, before its detection (the state it begins with is state()).
    virtual void beforeDetection(int index, int frame, const FrameTraces& traces) {
        (void)index, (void)frame, (void)traces;
    }
    // The frame detected: false ends the pass there (not completed).
    virtual bool afterDetection(int index, int frame, const FrameTraces& traces) {
        (void)index, (void)frame, (void)traces;
        return true;
    }
};

class RecordingDetection {
  public:
    // A pass over `recording` cut as `geometry`, with `params` and the switches `live` (which
    // the event-by-event review may change), carrying `state`, with marks, progress and reports
    // going where given. Allocates the table and the traces; throws std::bad_alloc when they
    // cannot be had.
    RecordingDetection(const DetectParams& params, LiveSwitches& live, const Recording& recording,
                       const FrameGeometry& geometry, DetectionState& state, Host& host,
                       DetectMarks& marks, ProgressState& progress);
    RecordingDetection(const RecordingDetection&) = delete;
    RecordingDetection& operator=(const RecordingDetection&) = delete;

    // Runs the deconvolution detector when the parameters ask for it (its warnings through
    // `host`); the frames then measure its events too. False when the derivative trigger alone
    // is used. `readAhead`: a second thread is free to read the next block meanwhile.
    bool findTemplateEvents(Host& host, bool readAhead = false);

    // Detects `frames` in order into the table. True when every frame was detected.
    bool detectFrames(const std::vector<int>& frames, FrameHooks& hooks);

    // One frame on its own with the switches `live`, from `state`, into `table`, its marks to
    // `marks` (nothing else of the pass changes); with `templateEvents` and once found, with the
    // deconvolution detector's events of that frame.
    void detectOne(LiveSwitches live, DetectionState& state, EventTable& table,
                   const FrameTraces& traces, int frame, DetectMarks& marks,
                   bool templateEvents = true) const;

    const EventTable& table() const { return table_; }
    EventTable& table() { return table_; }
    FrameTraces& traces() { return traces_; }  // the frames read here
    const DetectionState& state() const { return state_; }
    bool withTemplates() const { return withTemplates_; }

  private:
    const DetectParams& params_;
    LiveSwitches& live_;
    const Recording& recording_;
    const FrameGeometry& geometry_;
    DetectionState& state_;
    Host& host_;
    DetectMarks& marks_;
    ProgressState& progress_;
    EventTable table_;
    FrameTraces traces_;
    TemplateEvents templates_;
    bool withTemplates_ = false;
};

}  // namespace mv

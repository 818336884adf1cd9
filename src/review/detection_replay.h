// The detection of a recording done again as its run did it (the stored parameters, the frame
// list in order, a fresh detection state at the first frame), kept in memory with the state each
// frame began with, so that an event can be added at any place and measured exactly as the run
// would have measured a trigger there.
//
// Opening reads only the header; the detection pass runs once, when first needed (one pass over
// the recording, as the run's). Not thread-safe: one owner.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "detect/recording_detection.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"
#include "detect/event_row.h"

namespace mv {

class DetectionReplay {
  public:
    // Opens the recording and cuts it into frames under `params` (frame length and frame list as
    // the run had them). Nothing, with `error` set, when it cannot be opened or has no frames.
    static std::unique_ptr<DetectionReplay> open(const std::string& path,
                                                 const DetectParams& params, std::string& error);

    const Recording& recording() const { return recording_; }
    const FrameGeometry& geometry() const { return geometry_; }
    const DetectParams& params() const { return params_; }  // time parameters clamped as run
    const std::vector<int>& frames() const { return frames_; }

    // The frame (from 1) that holds recording sample `sample` when it is one of the analysed
    // frames, else 0.
    int analysedFrameOf(int64_t sample) const;

    // The run's event store, detected again (the pass runs on the first call), with the events of
    // the deconvolution detector when the run used it; its foundBy says which detector found
    // each.
    const EventTable& detected();

    // One frame's analysed stretch as detection read it (filtered, shifted); the last frame read
    // is kept.
    const FrameTraces& frameTraces(int frame);

    // The trigger the program takes for an event at `place` (a sample position): the first
    // position from `place` on, within the peak search plus the differentiation window, where
    // the derivative goes beyond the trigger level for the trigger duration as the scan requires;
    // without one (an event below the trigger), the first position where the derivative reaches
    // half of its steepest value in that window. Nothing when `place` is not in an analysed frame.
    std::optional<int64_t> triggerAt(int64_t place);

    // The event of a trigger at sample `trigger`, measured as detection measures one it found
    // there (the frame processed from the state the run had at its start, the trigger added to
    // those the scan confirms). Nothing, with `error` set, outside the analysed frames.
    std::optional<EventRow> eventAtTrigger(int64_t trigger, std::string& error);

    // triggerAt, then eventAtTrigger.
    std::optional<EventRow> eventAt(int64_t place, std::string& error);

    // Detects frame `frame` again with its marks going to `marks` (as the live display draws
    // them; nothing is stored); the deconvolution detector's events are among them once the
    // detection pass has found them. The frame begins from the state the run had once the detection
    // pass has run; before that, from the state the previous analysed frame leaves when it is
    // detected from a fresh one (the same in all but rare cases, and cheap).
    void frameMarks(int frame, DetectMarks& marks);

    bool passDone() const { return passDone_; }

    // Sample position of an event time (as the table holds it).
    int64_t sampleOfTime(double timeMs) const;

  private:
    struct StartStates;

    DetectionReplay(Recording recording) : recording_(std::move(recording)) {}
    void runPass();

    Recording recording_;
    FrameGeometry geometry_;
    DetectParams params_;
    std::vector<int> frames_;
    std::vector<int> indexOfFrame_;  // by frame number: index in frames_, or -1
    bool passDone_ = false;
    NullHost quiet_;  // the replay reports nothing: its caller says what went wrong
    NoMarks noMarks_;
    ProgressState progress_;
    DetectionState passState_;
    LiveSwitches live_{false, ReviewMode::off};  // nothing drawn, nothing waited for
    // The pass, with the deconvolution detector's events once it has run.
    std::unique_ptr<RecordingDetection> detection_;
    std::vector<DetectionState> startStates_;  // by index in frames_
    // Before the pass: the state each frame detected for its marks left, by index in frames_.
    std::map<int, DetectionState> marksStateAfter_;
    FrameTraces traces_;
    int tracesFrame_ = 0;
};

}  // namespace mv

// The detection of a recording done again as its run did it (the stored parameters, the frame
// list in order, a fresh detection state at the first frame), kept in memory with the state each
// frame began with, so that an event can be added at any place and measured exactly as the run
// would have measured a trigger there.
//
// Opening reads only the header; the detection pass runs once (one pass over the recording, as
// the run's): on a thread of its own from startPass, else when first needed. One owner: only
// the pass itself runs on its thread, and what it finds is taken over on the owner's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
    DetectionReplay(const DetectionReplay&) = delete;
    DetectionReplay& operator=(const DetectionReplay&) = delete;
    // A pass still running is stopped at its next frame and waited for.
    ~DetectionReplay();

    // Starts the detection pass on a thread of its own unless it has started or run: `progress`
    // is told there after each frame (frames detected, frames in all; (0, 0) for a list without
    // frames).
    // The owner takes the pass over (detected(), eventAtTrigger(), finishPass()), waiting for
    // the thread if it has not ended yet.
    void startPass(std::function<void(int done, int total)> progress = {});
    // True once the pass has ended on its thread (any thread may ask) or has been taken over.
    bool passEnded() const { return passDone_ || passEnded_.load(); }
    // Takes the pass over: waits for its thread, or runs it here when it was never started.
    void finishPass() { runPass(); }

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

    // True once the pass has been taken over: its events and start states are used from then on.
    bool passDone() const { return passDone_; }

    // Sample position of an event time (as the table holds it).
    int64_t sampleOfTime(double timeMs) const;

  private:
    struct StartStates;

    DetectionReplay(Recording recording) : recording_(std::move(recording)) {}
    void runPass();
    // The pass itself, on whichever thread runs it; touches only the pass's own members.
    void passBody(const std::function<void(int, int)>& progress);

    Recording recording_;
    FrameGeometry geometry_;
    DetectParams params_;
    std::vector<int> frames_;
    std::vector<int> indexOfFrame_;  // by frame number: index in frames_, or -1
    bool passDone_ = false;
    NullHost quiet_;  // the replay reports nothing: its caller says what went wrong
    NoMarks noMarks_;
    ProgressState progress_;
    LiveSwitches live_{false, ReviewMode::off};  // nothing drawn, nothing waited for
    // Before the pass is taken over: the frames detected for their marks on the owner's thread.
    DetectionState sketchState_;
    std::unique_ptr<RecordingDetection> sketch_;
    // The pass's own, touched only by the pass until it is taken over.
    NullHost passQuiet_;
    NoMarks passNoMarks_;
    ProgressState passProgress_;
    LiveSwitches passLive_{false, ReviewMode::off};
    DetectionState passState_;
    // The pass, with the deconvolution detector's events once it has run.
    std::unique_ptr<RecordingDetection> detection_;
    std::vector<DetectionState> startStates_;  // by index in frames_
    std::thread passThread_;
    std::atomic<bool> passEnded_{false};
    std::atomic<bool> stopPass_{false};
    // Before the pass: the state each frame detected for its marks left, by index in frames_.
    std::map<int, DetectionState> marksStateAfter_;
    FrameTraces traces_;
    int tracesFrame_ = 0;
};

}  // namespace mv

/*
 * Repeats a run's detection on a recording, to mark single frames, list the events and measure an
 * event at a given place. Two detectors work on the same recording: detection_ makes the full
 * pass, possibly on its own thread, and sketch_ serves frameMarks until that pass is taken over.
 * The pass keeps the state each frame begins with in startStates_, from which one frame can later
 * be detected alone. startPass is optional, as runPass joins a started pass or makes it on the
 * spot, then sets passDone_.
 */
#include "review/detection_replay.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/event_store.h"
#include "detect/sample_counts.h"
#include "detect/template_events.h"
#include "detect/time_parameters.h"
#include "detect/trigger_scan.h"
#include "params/frame_list.h"
#include "platform/progress_state.h"
#include "recording/abf_errors.h"
#include "recording/frame_reader.h"

namespace mv {

std::unique_ptr<DetectionReplay> DetectionReplay::open(const std::string& path,
                                                       const DetectParams& params,
                                                       std::string& error) {
    RecordingOpenError why;
    // The series the run analysed, not the file's first: the rows must be the run's.
    std::optional<Recording> recording = Recording::open(path, why, {params.series});
    if (!recording) {
        const char* text = abfProblemText(why.error);
        error = text ? text : "cannot be read as a recording";
        if (why.systemError != 0) {
            error += " (" + std::generic_category().message(why.systemError) + ")";
        }
        return nullptr;
    }
    std::unique_ptr<DetectionReplay> replay(new DetectionReplay(std::move(*recording)));
    DetectionReplay& r = *replay;
    // A copy of its own, because the display switches and the clamping below change it.
    r.params_ = params;
    r.params_.sweepDisplay = 'N';
    r.params_.showEvents = 'N';
    if (frameGeometry(r.recording_, r.params_.frameLength, isYes(r.params_.overrideFrameLength),
                      r.geometry_) != 0) {
        error = "no frame of the stored frame length fits the recording";
        return nullptr;
    }
    // Needs the interval from frameGeometry, and comes before the detectors are built so that they
    // are given the clamped values.
    clampTimeParameters(r.params_, r.geometry_.sampleIntervalMs);
    const int count = r.geometry_.frameCount > 0 ? r.geometry_.frameCount : 1;
    r.frames_ = frameListEntries(r.params_.frameList, 1, count, r.quiet_);
    // Indexed by frame number, which counts from 1, hence the extra element; -1 marks a frame that
    // is not in the list.
    r.indexOfFrame_.assign(static_cast<size_t>(count) + 1, -1);
    for (size_t i = 0; i < r.frames_.size(); ++i) {
        const int f = r.frames_[i];
        // The first entry wins for a frame listed twice: for 3, 5, 3 the index of frame 3 is 0.
        if (f >= 1 && f <= count && r.indexOfFrame_[static_cast<size_t>(f)] < 0) {
            r.indexOfFrame_[static_cast<size_t>(f)] = static_cast<int>(i);
        }
    }
    // Each detector gets its own switches, state, marks and progress. Only parameters, recording
    // and geometry are passed to both, so frameMarks can use the sketch while the pass runs.
    r.detection_ = std::make_unique<RecordingDetection>(r.params_, r.passLive_, r.recording_,
                                                        r.geometry_, r.passState_, r.passQuiet_,
                                                        r.passNoMarks_, r.passProgress_);
    r.sketch_ = std::make_unique<RecordingDetection>(r.params_, r.live_, r.recording_, r.geometry_,
                                                     r.sketchState_, r.quiet_, r.noMarks_,
                                                     r.progress_);
    return replay;
}

// Destroying a joinable std::thread ends the program, and the thread uses this object's members.
// Setting the flag first lets the pass stop at its next frame.
DetectionReplay::~DetectionReplay() {
    if (passThread_.joinable()) {
        stopPass_.store(true);
        passThread_.join();
    }
}

// Returns 0 for a sample outside the recording's frames or in an unlisted frame. With 1000 samples
// a frame, sample 2500 lies in frame 3.
int DetectionReplay::analysedFrameOf(int64_t sample) const {
    const int64_t n = geometry_.frameSamples;
    if (sample < 0 || n <= 0) return 0;
    const int64_t frame = sample / n + 1;
    if (frame >= static_cast<int64_t>(indexOfFrame_.size())) return 0;
    return indexOfFrame_[static_cast<size_t>(frame)] >= 0 ? static_cast<int>(frame) : 0;
}

// Keeps the state each frame begins with, tells the progress, stops when asked to.
struct DetectionReplay::StartStates final : FrameHooks {
    DetectionReplay& replay;
    const std::function<void(int, int)>& progress;
    int total;
    StartStates(DetectionReplay& r, const std::function<void(int, int)>& p)
        : replay(r), progress(p), total(static_cast<int>(r.frames_.size())) {}
    // Relaxed order is enough, because the flag carries no other data; the pass's results are read
    // after a join.
    bool proceed(int) override { return !replay.stopPass_.load(std::memory_order_relaxed); }
    // Runs before the frame changes the state. The slot is the position in the frame list, not the
    // frame number.
    void beforeDetection(int index, int, const FrameTraces&) override {
        replay.startStates_[static_cast<size_t>(index)] = replay.detection_->state();
    }
    bool afterDetection(int index, int, const FrameTraces&) override {
        if (progress) progress(index + 1, total);
        return true;
    }
};

// startStates_ must have its full size before the frames run, because the hooks write into it by
// index.
void DetectionReplay::passBody(const std::function<void(int, int)>& progress) {
    startStates_.assign(frames_.size(), DetectionState{});
    // The run's warnings about the deconvolution were shown when it ran; here they go unsaid.
    detection_->findTemplateEvents(passQuiet_);
    StartStates hooks(*this, progress);
    detection_->detectFrames(frames_, hooks);
    if (frames_.empty() && progress) progress(0, 0);  // the end is told all the same
}

// Does nothing when a pass was started or made before. The callback runs on the pass's thread.
void DetectionReplay::startPass(std::function<void(int, int)> progress) {
    if (passDone_ || passThread_.joinable()) return;
    passThread_ = std::thread([this, progress = std::move(progress)] {
        passBody(progress);
        // Tells only that the pass has ended; its results change hands at the join in runPass.
        passEnded_.store(true);
    });
}

// Blocks until the pass is complete. The join also makes what the thread wrote visible to the
// caller.
void DetectionReplay::runPass() {
    if (passDone_) return;
    if (passThread_.joinable()) {
        passThread_.join();
    } else {
        passBody({});
    }
    passDone_ = true;
}

const EventTable& DetectionReplay::detected() {
    runPass();
    return detection_->table();
}

// Holds one frame at a time: a call for another frame overwrites the traces behind a reference
// returned earlier.
const FrameTraces& DetectionReplay::frameTraces(int frame) {
    if (tracesFrame_ != frame) {
        if (traces_.current.empty()) traces_.allocate(geometry_.readSamples);
        ReadFrame(recording_, geometry_, params_, frame, traces_);
        tracesFrame_ = frame;
    }
    return traces_;
}

// A frame outside the list leaves marks untouched. The starting state is the pass's own once that
// is taken over; before that it comes from the preceding list entry, so the marks may differ from
// the pass's.
void DetectionReplay::frameMarks(int frame, DetectMarks& marks) {
    if (frame < 1 || frame >= static_cast<int>(indexOfFrame_.size())) return;
    const int index = indexOfFrame_[static_cast<size_t>(frame)];
    if (index < 0) return;
    DetectionState state;
    NoMarks none;
    // Takes the events found here, which keeps them out of the pass's table.
    EventTable scratch;
    // Until the pass is taken over, its objects belong to its thread: the sketch detects.
    const RecordingDetection& detector = passDone_ ? *detection_ : *sketch_;
    if (passDone_) {
        state = startStates_[static_cast<size_t>(index)];
    } else if (const auto known = marksStateAfter_.find(index - 1);
               known != marksStateAfter_.end()) {
        state = known->second;
    } else if (index > 0) {
        // With no state known, only the one preceding entry is detected, from a fresh state: for
        // the list 4, 5, 6, asking for 6 first runs 5, then 6.
        const int before = frames_[static_cast<size_t>(index - 1)];
        detector.detectOne(LiveSwitches{false, ReviewMode::off}, state, scratch,
                           frameTraces(before), before, none, false);
    }
    // Drawn, never waited for.
    detector.detectOne(LiveSwitches{true, ReviewMode::off}, state, scratch, frameTraces(frame),
                       frame, marks);
    // Lets a step forward to the next list entry start from here without detecting this frame
    // again.
    if (!passDone_) marksStateAfter_[index] = state;
}

int64_t DetectionReplay::sampleOfTime(double timeMs) const {
    // Rounds to the nearest sample: 10.3 ms at 0.5 ms per sample is 20.6, giving 21.
    return static_cast<int64_t>(std::floor(timeMs / geometry_.sampleIntervalMs + 0.5));
}

// Finds the first sample from place on where the slope stays beyond the trigger for triggerRun + 1
// samples. If the window has none, it falls back on the steepest slope there.
std::optional<int64_t> DetectionReplay::triggerAt(int64_t place) {
    const int frame = analysedFrameOf(place);
    if (frame == 0) return std::nullopt;
    const int n = geometry_.frameSamples;
    const int t = static_cast<int>(place - static_cast<int64_t>(frame - 1) * n);
    const FrameTraces& traces = frameTraces(frame);
    const float dt = geometry_.sampleIntervalMs;
    const SampleCounts counts = sampleCounts(params_, dt);
    // The sign lets falling and rising events share one test: for a trigger of -5 the level is 5,
    // and a slope of -7 passes as 7.
    const int s = params_.diffTrigger < 0.0f ? -1 : 1;
    const float level = static_cast<float>(s) * params_.diffTrigger;
    const int window = std::max(2, roundCount(params_.peakSearchMs + params_.diffWindowMs, dt));
    // Keeps the run test inside the look-ahead after the frame: the highest index read is n +
    // kLookAhead - 2.
    const int last = std::min(t + window, n + kLookAhead - 1 - counts.triggerRun);
    const float* d = traces.derivativeAt;
    for (int x = std::max(t, 1); x < last; ++x) {
        bool run = true;
        for (int k = 0; k <= counts.triggerRun && run; ++k) run = s * d[x + k] > level;
        if (run) return static_cast<int64_t>(frame - 1) * n + x;
    }
    // Below the trigger: half of the steepest slope ahead.
    int steepest = std::max(t, 1);
    for (int x = steepest; x < last; ++x) {
        // The strict comparison keeps the earliest of equally steep samples.
        if (s * d[x] > s * d[steepest]) steepest = x;
    }
    // For a steepest slope of 4, the search below stops at the first sample reaching 2, at the
    // latest at the steepest one.
    const float half = 0.5f * static_cast<float>(s) * d[steepest];
    int x = std::max(t, 1);
    while (x < steepest && s * d[x] < half) ++x;
    return static_cast<int64_t>(frame - 1) * n + x;
}

std::optional<EventRow> DetectionReplay::eventAtTrigger(int64_t trigger, std::string& error) {
    const int frame = analysedFrameOf(trigger);
    if (frame == 0) {
        error = "the place lies outside the analysed frames";
        return std::nullopt;
    }
    // The starting states exist only after the full pass, so this call may wait for it.
    runPass();
    const int n = geometry_.frameSamples;
    int p = static_cast<int>(trigger - static_cast<int64_t>(frame - 1) * n);
    p = std::clamp(p, 1, n - 1);
    // Cannot be -1, because analysedFrameOf returned a listed frame.
    const int index = indexOfFrame_[static_cast<size_t>(frame)];
    const ForcedEvent ev =
        detectForcedEvent(params_, geometry_, startStates_[static_cast<size_t>(index)],
                          frameTraces(frame), frame, p, quiet_);
    if (!ev.found) {
        error = "no event could be measured there";
        return std::nullopt;
    }
    EventRow row = eventRowOf(ev.work, ev.timeMs);
    // The type is stored as a digit character, with values outside 1 to 3 drawn in: 0 gives '1', 5
    // gives '3'.
    row.type = static_cast<char>('0' + std::clamp(ev.work.type, 1, 3));
    return row;
}

std::optional<EventRow> DetectionReplay::eventAt(int64_t place, std::string& error) {
    const std::optional<int64_t> trigger = triggerAt(place);
    // triggerAt gives nothing only for a place outside the analysed frames, so this message covers
    // its one failure.
    if (!trigger) {
        error = "the place lies outside the analysed frames";
        return std::nullopt;
    }
    return eventAtTrigger(*trigger, error);
}

}  // namespace mv

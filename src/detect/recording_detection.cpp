/*
 * Runs detection over a list of frames, or over one frame on its own, with the same parameters and
 * geometry. findTemplateEvents has to run before either if the deconvolution events are to take
 * part, since it fills templates_ and sets the flag both consult. detectFrames writes to the
 * pass's own table and carried state, while detectOne works on what its caller hands in.
 */
#include "detect/recording_detection.h"

#include "detect/detect_frame.h"
#include "detect/trigger_scan.h"
#include "recording/frame_reader.h"

namespace mv {

// Keeps references to its arguments, which must therefore outlive the object; the table and traces
// are its own.
RecordingDetection::RecordingDetection(const DetectParams& params, LiveSwitches& live,
                                       const Recording& recording, const FrameGeometry& geometry,
                                       DetectionState& state, Host& host, DetectMarks& marks,
                                       ProgressState& progress)
    : params_(params),
      live_(live),
      recording_(recording),
      geometry_(geometry),
      state_(state),
      host_(host),
      marks_(marks),
      progress_(progress) {
    table_.allocate();
    table_.timeMs[0] = 0.0f;
    table_.rejectedTriggers = 0;
    traces_.allocate(geometry.readSamples);
}

bool RecordingDetection::findTemplateEvents(Host& host, bool readAhead) {
    withTemplates_ = templateEventsForRun(params_, recording_, host, templates_, readAhead);
    table_.detectorNote = templates_.thresholdText;
    return withTemplates_;
}

bool RecordingDetection::detectFrames(const std::vector<int>& frames, FrameHooks& hooks) {
    // One feed serves the whole pass and is handed to detectFrame for each frame in turn.
    TemplateFeed feed;
    if (withTemplates_) {
        feed.events = &templates_;
        feed.frame.reserve(kMaxTriggers);
    }
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        if (!hooks.proceed(i)) return false;
        const int frame = frames[static_cast<std::size_t>(i)];
        // Starts true so that a hook handing over traces without touching the flag counts as
        // filtered.
        bool filtered = true;
        const FrameTraces* traces = hooks.prepared(i, frame, filtered);
        if (!traces) {
            // Reuses the one traces_ buffer, so a hook must not keep the traces of an earlier
            // frame read here.
            filtered = ReadFrame(recording_, geometry_, params_, frame, traces_);
            traces = &traces_;
        }
        if (!filtered) host_.beep();  // left unfiltered
        hooks.beforeDetection(i, frame, *traces);
        detectFrame(params_, live_, geometry_, state_, table_, *traces, frame, marks_, progress_,
                    host_, withTemplates_ ? &feed : nullptr);
        // Stopping here leaves the events of this frame in the table.
        if (!hooks.afterDetection(i, frame, *traces)) return false;
    }
    return true;
}

void RecordingDetection::detectOne(LiveSwitches live, DetectionState& state, EventTable& table,
                                   const FrameTraces& traces, int frame, DetectMarks& marks,
                                   bool templateEvents) const {
    // A fresh feed walks the list from its start to the frame's events.
    TemplateFeed feed;
    const bool withTemplates = withTemplates_ && templateEvents;
    if (withTemplates) {
        feed.events = &templates_;
        feed.frame.reserve(kMaxTriggers);
    }
    // A local progress state keeps the pass's own progress_ untouched.
    ProgressState progress;
    detectFrame(params_, live, geometry_, state, table, traces, frame, marks, progress, host_,
                withTemplates ? &feed : nullptr);
}

}  // namespace mv

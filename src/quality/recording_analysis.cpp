/*
 * Runs the detection over a whole recording without display or review and copies the resulting
 * event table into plain structs. The recording is opened first, then template events are searched
 * for, then the frames are detected in order, and the table is read last. Parameters, detection
 * state and progress are local to the call.
 */
#include "quality/recording_analysis.h"

#include <algorithm>
#include <numeric>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_row.h"
#include "detect/event_table.h"
#include "detect/recording_detection.h"
#include "platform/progress_state.h"
#include "quality/open_for_analysis.h"

namespace mv {

bool analyseRecording(const DetectParams& inEffect, const std::string& path, RecordingAnalysis& out,
                      std::string& error, Host& host) {
    DetectParams p = inEffect;
    // Opening adjusts p, so the detection below must be given p and not inEffect.
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    if (!opened) return false;
    const FrameGeometry& g = opened->geometry;
    ProgressState progress;
    progress.interactive = false;
    NoMarks marks;
    DetectionState state;                       // this analysis's own, fresh
    LiveSwitches live{false, ReviewMode::off};  // nothing drawn, nothing waited for
    RecordingDetection detection(p, live, opened->recording, g, state, host, marks, progress);
    detection.findTemplateEvents(host);
    std::vector<int> frames(static_cast<size_t>(std::max(g.frameCount, 0)));
    // Frame numbers start at 1.
    std::iota(frames.begin(), frames.end(), 1);
    FrameHooks hooks;
    detection.detectFrames(frames, hooks);
    const EventTable& table = detection.table();
    // Cleared only now, so a failed opening leaves the caller's previous result as it was.
    out = RecordingAnalysis{};
    out.sampleIntervalMs = g.sampleIntervalMs;
    out.frames = g.frameCount;
    const int n = table.count();
    out.events.reserve(static_cast<size_t>(n));
    // Table rows count from 1, the events vector from 0.
    for (int i = 1; i <= n; ++i) {
        const EventRow w = rowOf(table, i);
        out.events.push_back({w.timeMs, w.amplitudePa, w.riseTimeMs, w.type});
    }
    return true;
}

}  // namespace mv

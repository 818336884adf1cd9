// A small bench for detection tests: one file's EventTable and traces, the parameters of a run
// with the sweep display off, and frame-by-frame detection over a synthetic recording.
#pragma once

#include <vector>

#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "detect/time_parameters.h"
#include "params/detect_params.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "support/test_host.h"
#include "support/trace_builder.h"

namespace mv::test {

// Parameters for inward events of tens of pA with up to 1 pA of noise: trigger -5 pA/ms held
// for 1 ms (so that an event riding on an earlier one's decay, whose rising derivative offsets
// it, is still confirmed), the other detection parameters at their defaults, every event stored.
inline void inwardParams(DetectParams& p) {
    p.diffTrigger = -5.0f;
    p.triggerDurationMs = 1.0f;
    p.minAmplitudePa = 0.0f;
}

struct StoredEvent {
    float timeMs, amplitudePa, riseTimeMs, halfWidthMs, width90Ms, chargePaMs, baselinePa,
        width25Ms;
    char type;
};

struct DetectRun {
    explicit DetectRun(float dt = 0.05f, int frameSamples = 2048) {
        geometry.sampleIntervalMs = dt;
        geometry.frameSamples = frameSamples;
        geometry.readSamples = frameSamples + kStretchExtra;
        params.sweepDisplay = 'N';
        table.allocate();
        traces.allocate(frameSamples + kStretchExtra);
    }
    float dt() const { return geometry.sampleIntervalMs; }
    int frameSamples() const { return geometry.frameSamples; }

    test::RecordingHost host;  // what detection reports

    // Detects frame k (from 1) of `recording`.
    void frame(const std::vector<float>& recording, int k, DetectMarks* marks = nullptr) {
        if (clamp) clampTimeParameters(params, geometry.sampleIntervalMs);
        const float window = readDiffWindowMs > 0.0f ? readDiffWindowMs : params.diffWindowMs;
        loadFrame(recording, frameSamples(), k, dt(), window, traces);
        detect(k, marks);
    }
    // Detects frames first .. last.
    void frames(const std::vector<float>& recording, int first, int last) {
        for (int k = first; k <= last; ++k) frame(recording, k);
    }
    // Detects frame k on the traces as they are.
    // The switches follow the parameters' rows ("Individual events" on reviews events whatever
    // the traces row says), and what the review makes of them goes back.
    void detect(int k, DetectMarks* marks = nullptr) {
        LiveSwitches live = liveSwitchesOf(params);
        if (isYes(params.showEvents)) live.review = ReviewMode::byEvent;
        const LiveSwitches before = live;
        detectFrame(params, live, geometry, detection, table, traces, k, marks ? *marks : none,
                    progress, host);
        if (live != before) applyLiveSwitches(params, live);
    }
    // A new file of the same batch: a fresh table, the detection state carried.
    void nextFile() { table.allocate(); }

    int count() const { return table.count(); }
    StoredEvent row(int i) const {
        const auto r = static_cast<size_t>(i);
        return {table.timeMs[r],      table.amplitudePa[r], table.riseTimeMs[r],
                table.halfWidthMs[r], table.width90Ms[r],   table.chargePaMs[r],
                table.baselinePa[r],  table.width25Ms[r],   table.eventType[r]};
    }
    std::vector<char> types() const {
        std::vector<char> t;
        for (int i = 1; i <= count(); ++i) t.push_back(table.eventType[static_cast<size_t>(i)]);
        return t;
    }

    DetectParams params;
    FrameGeometry geometry;
    DetectionState detection;  // carried from frame to frame and file to file
    EventTable table;
    FrameTraces traces;
    ProgressState progress;
    NoMarks none;
    bool clamp = true;  // clamp the time parameters as the run driver does (its own function)
    float readDiffWindowMs = 0.0f;  // > 0: the traces' differentiation window, if it differs
};

}  // namespace mv::test

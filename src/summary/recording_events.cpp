/*
 * Copies what the summaries need out of a finished run into plain values, so the result can be
 * used after the event table is gone.
 */
#include "summary/recording_events.h"

#include <algorithm>

#include "detect/event_row.h"
#include "detect/event_table.h"
#include "params/detect_params.h"
#include "recording/frame_geometry.h"
#include "recording/recording.h"

namespace mv {

RecordingEvents recordingEventsOf(const Recording& recording, const EventTable& table,
                                  const DetectParams& params, const FrameGeometry& geometry,
                                  int frames) {
    RecordingEvents r;
    r.recording = recording.path();
    r.triggerLevel = params.diffTrigger;
    r.rejectedTriggers = table.rejectedTriggers;
    r.sampleIntervalMs = geometry.sampleIntervalMs;
    // The last frame may reach past the recorded samples.
    r.durationMs = std::min(
        static_cast<double>(frames) * geometry.frameSamples * geometry.sampleIntervalMs,
        static_cast<double>(recording.sampleCount()) * geometry.sampleIntervalMs);
    const int n = table.count();
    r.events.reserve(static_cast<size_t>(std::max(n, 0)));
    // Rows of the event table are numbered from 1 to n.
    for (int i = 1; i <= n; ++i) {
        const EventRow w = rowOf(table, i);
        // The values are matched by position to SummaryEvent's fields; swapping two floats would
        // still compile.
        r.events.push_back(
            {w.timeMs, w.amplitudePa, w.riseTimeMs, w.halfWidthMs, w.chargePaMs, w.type});
    }
    return r;
}

int eventSign(const RecordingEvents& r) {
    if (r.events.empty()) return r.triggerLevel < 0.0f ? -1 : 1;
    size_t inward = 0;
    for (const SummaryEvent& e : r.events) inward += e.amplitudePa < 0.0f ? 1 : 0;
    // A tie counts as negative: two of four gives -1.
    return 2 * inward >= r.events.size() ? -1 : 1;
}

}  // namespace mv

#include "summary/recording_events.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "detect/event_row.h"
#include "detect/event_table.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"

namespace mv {

RecordingEvents recordingEventsOf(const std::string& path, const EventTable& table,
                                  const DetectParams& params, const FrameGeometry& geometry,
                                  int frames, Host& host) {
    RecordingEvents r;
    r.recording = path;
    r.triggerLevel = params.diffTrigger;
    r.rejectedTriggers = table.rejectedTriggers;
    r.sampleIntervalMs = geometry.sampleIntervalMs;
    r.durationMs = static_cast<double>(frames) * geometry.frameSamples * geometry.sampleIntervalMs;
    const int n = table.count();
    r.events.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        const EventRow w = rowOf(table, i);
        r.events.push_back(
            {w.timeMs, w.amplitudePa, w.riseTimeMs, w.halfWidthMs, w.chargePaMs, w.type});
    }
    DetectParams examined = params;
    FrameGeometry opened;
    std::optional<Recording> recording = examineRecording(examined, path, host, &opened);
    if (recording) {
        r.samples = std::make_shared<const Recording>(std::move(*recording));
        r.layout = sampleLayoutOf(*r.samples);
        r.layoutKnown = true;
        const float dt = opened.sampleIntervalMs;
        // The last frame may reach past the recorded samples.
        r.durationMs = std::min(r.durationMs, static_cast<double>(r.layout.channelSamples) * dt);
    }
    return r;
}

int eventSign(const RecordingEvents& r) {
    if (r.events.empty()) return r.triggerLevel < 0.0f ? -1 : 1;
    size_t inward = 0;
    for (const SummaryEvent& e : r.events) inward += e.amplitudePa < 0.0f ? 1 : 0;
    return 2 * inward >= r.events.size() ? -1 : 1;
}

}  // namespace mv

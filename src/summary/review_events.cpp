#include "summary/review_events.h"

#include <algorithm>

#include "recording/sample_layout.h"

namespace mv {

RecordingEvents reviewedRecording(const ReviewSession& session) {
    RecordingEvents r;
    r.recording = session.paths.recording;
    const DetectionReplay& replay = *session.replay;
    const FrameGeometry& g = replay.geometry();
    r.triggerLevel = replay.params().diffTrigger;
    r.sampleIntervalMs = g.sampleIntervalMs;
    r.durationMs =
        static_cast<double>(replay.frames().size()) * g.frameSamples * g.sampleIntervalMs;
    // The recording the review holds open, for as long as the session lasts (these events go
    // with the session's views).
    r.samples =
        std::shared_ptr<const Recording>(std::shared_ptr<const Recording>(), &replay.recording());
    r.layout = sampleLayoutOf(replay.recording());
    r.layoutKnown = true;
    r.durationMs =
        std::min(r.durationMs, static_cast<double>(r.layout.channelSamples) * g.sampleIntervalMs);
    return r;
}

RecordingEvents withKeptEvents(const RecordingEvents& base, const ReviewModel& model,
                               std::vector<int>& modelIndex) {
    RecordingEvents r = base;
    r.events.clear();
    modelIndex.clear();
    r.events.reserve(static_cast<size_t>(model.size()));
    for (int i = 0; i < model.size(); ++i) {
        const ReviewEvent& e = model.at(i);
        if (!e.kept()) continue;
        const EventRow& w = e.row;
        r.events.push_back(
            {w.timeMs, w.amplitudePa, w.riseTimeMs, w.halfWidthMs, w.chargePaMs, w.type});
        modelIndex.push_back(i);
    }
    return r;
}

}  // namespace mv

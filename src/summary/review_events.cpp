/*
 * Brings a review into the form the summaries take, in two steps. reviewedRecording reads the
 * figures that do not depend on the decisions; withKeptEvents then combines them with the model's
 * current events and can be repeated after a change.
 */
#include "summary/review_events.h"

#include <algorithm>

namespace mv {

RecordingEvents reviewedRecording(const ReviewSession& session) {
    RecordingEvents r;
    r.recording = session.paths.recording;
    // The session must hold a replay: it is dereferenced here.
    const DetectionReplay& replay = *session.replay;
    const FrameGeometry& g = replay.geometry();
    r.triggerLevel = replay.params().diffTrigger;
    r.sampleIntervalMs = g.sampleIntervalMs;
    // The last frame may reach past the recorded samples.
    r.durationMs = std::min(
        static_cast<double>(replay.frames().size()) * g.frameSamples * g.sampleIntervalMs,
        static_cast<double>(replay.recording().sampleCount()) * g.sampleIntervalMs);
    return r;
}

RecordingEvents withKeptEvents(const RecordingEvents& base, const ReviewModel& model,
                               std::vector<int>& modelIndex) {
    RecordingEvents r = base;
    // r is a copy, so `base` stays as it was for the next call.
    r.events.clear();
    modelIndex.clear();
    r.events.reserve(static_cast<size_t>(model.size()));
    for (int i = 0; i < model.size(); ++i) {
        const ReviewEvent& e = model.at(i);
        if (!e.kept()) continue;
        const EventRow& w = e.row;
        r.events.push_back(
            {w.timeMs, w.amplitudePa, w.riseTimeMs, w.halfWidthMs, w.chargePaMs, w.type});
        // Pushed together with the event, so both lists stay parallel: with the second of three
        // rejected, modelIndex is {0, 2}.
        modelIndex.push_back(i);
    }
    return r;
}

}  // namespace mv

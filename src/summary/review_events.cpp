#include "summary/review_events.h"

#include <algorithm>

namespace mv {

namespace {

// The header is read again only for its layout; the review opened the file already, so a
// message about it would repeat what the user has seen.
struct SilentHost final : Host {
    void showMessage(const std::string&, const std::string&) override {}
};

}  // namespace

RecordingEvents reviewedRecording(const ReviewSession& session) {
    RecordingEvents r;
    r.recording = session.paths.recording;
    const DetectionReplay& replay = *session.replay;
    const FrameGeometry& g = replay.geometry();
    r.triggerLevel = replay.params().diffTrigger;
    r.sampleIntervalMs = g.sampleIntervalMs;
    r.durationMs =
        static_cast<double>(replay.frames().size()) * g.frameSamples * g.sampleIntervalMs;
    float dt = 0.0f;
    std::string error;
    SilentHost host;
    r.layoutKnown = readSampleLayout(session.params, r.recording, r.layout, dt, error, host);
    if (r.layoutKnown) {
        r.durationMs = std::min(r.durationMs, static_cast<double>(r.layout.channelSamples) * dt);
    }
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

/*
 * Sorts time-ordered events into sweeps and stimulus epochs by one forward pass over the rows.
 * scanEpisode handles a single sweep and returns where the next one starts; classifyEpochs chains
 * these scans for callers that need just the two arrays.
 */
#include "output/epoch_classification.h"

#include <algorithm>

#include "output/export_results.h"

namespace mv {

EpochTimes epochTimes(const DetectParams& params, const FrameGeometry& geometry) {
    EpochTimes t;
    t.delay = params.sweepTriggerDelayMs;
    t.duration = params.sweepTriggerDurationMs;
    t.ignore = params.ignorePeriodMs;
    t.directExc = params.directExcIgnoreMs;
    t.frame = geometry.frameDurationMs;
    return t;
}

// With D 200, U 100, X 5 and I 50 ms: r = 30 is first Pre, then ignored; 200 is triggered, as the
// limits are strict; 203 is ignored; 303 is still triggered; 306 is Post.
int epochCode(float r, const EpochTimes& t) {
    int code = 1;
    if (t.delay > 0 && r < t.delay) code = 0;
    if (t.duration > 0 && r > t.delay + t.duration + t.directExc) code = 2;
    if (t.ignore > 0 && r < t.ignore) code = 4;
    if (t.directExc > 0 && t.delay < r && r < t.delay + t.directExc) code = 4;
    return code;
}

EpisodeRows scanEpisode(const EventTable& table, int count, const EpochTimes& times, int episode,
                        int resumeRow, std::span<int32_t> eventEpisode,
                        std::span<int32_t> eventEpoch) {
    const float start = static_cast<float>(episode) * times.frame;
    const float end = start + times.frame;
    EpisodeRows rows{resumeRow, resumeRow};
    for (int i = resumeRow; i <= count; ++i) {
        const float t = table.timeMs[i];
        // The row is stamped before the end test, so the row that stops the scan is stamped again
        // by the next sweep. An event exactly at `end` stays in this sweep.
        eventEpisode[i] = episode;
        eventEpoch[i] = epochCode(t - start, times);
        if (t > end) {
            rows.end = i;
            return rows;
        }
    }
    rows.end = std::max(resumeRow, count + 1);
    return rows;
}

void classifyEpochs(const EventTable& table, const DetectParams& params,
                    const FrameGeometry& geometry, std::span<int32_t> eventEpisode,
                    std::span<int32_t> eventEpoch) {
    const int count = exportRowCount(table, std::min(eventEpisode.size(), eventEpoch.size()));
    const EpochTimes times = epochTimes(params, geometry);
    int resume = 1;
    for (int episode = 0; episode < geometry.frameCount && resume <= count; ++episode) {
        resume = scanEpisode(table, count, times, episode, resume, eventEpisode, eventEpoch).end;
    }
}

}  // namespace mv

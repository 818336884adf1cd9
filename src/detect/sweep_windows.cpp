/*
 * Derives the stimulus windows of a sweep from the parameters and stores the mean current of each
 * under the episode number. The bounds are half-open, so neighbouring windows share a bound
 * without counting a sample twice.
 */
#include "detect/sweep_windows.h"

#include "detect/sample_counts.h"

namespace mv {

namespace {

float windowMean(const Stretch& x, int from, int to) {
    return meanCurrent(x, from, to - 1);
}

}  // namespace

SweepWindows sweepWindows(const DetectParams& params, float sampleIntervalMs, int frameSamples) {
    const double dt = sampleIntervalMs;
    const int start = params.ignorePeriodMs > 0.0f ? truncSamples(params.ignorePeriodMs / dt) : 0;
    // All windows start out empty at the end of the ignore period, and an empty window has mean 0.
    SweepWindows w{start, start, start, start, start, start, false};
    if (params.sweepTriggerDelayMs > 0.0f) {
        w.b = w.c = truncSamples(params.sweepTriggerDelayMs / dt);
        if (params.directExcIgnoreMs > 0.0f) {
            w.c = truncSamples(
                (static_cast<double>(params.sweepTriggerDelayMs) + params.directExcIgnoreMs) / dt);
            w.direct = true;
        }
        w.d = frameSamples;
    }
    if (params.sweepTriggerDurationMs > 0.0f) {
        // Replaces the frame end set above as the stimulus end. At dt = 0.5 with ignore 10, delay
        // 100, direct 5 and duration 50 ms: a = 20, b = 200, c = 210, d = e = 310.
        w.d = w.e = truncSamples((static_cast<double>(params.sweepTriggerDelayMs) +
                                  params.sweepTriggerDurationMs + params.directExcIgnoreMs) /
                                 dt);
        w.f = frameSamples;
    }
    return w;
}

void storeSweepMeans(const Stretch& x, const DetectParams& params, int episode, EventTable& table) {
    if (episode < 1 || episode >= kEventRows) return;
    const size_t rows = kEventRows;
    // Checked together before the first write, so a sweep is stored in all four columns or in
    // none.
    if (table.episodePrePa.size() < rows || table.episodeTriggeredPa.size() < rows ||
        table.episodePostPa.size() < rows || table.episodeDirectPa.size() < rows) {
        return;
    }
    const SweepWindows w = sweepWindows(params, x.dt, x.frameSamples);
    const auto k = static_cast<size_t>(episode);
    table.episodeDirectPa[k] = w.direct ? windowMean(x, w.b, w.c) : 0.0f;
    table.episodePrePa[k] = windowMean(x, w.a, w.b);
    table.episodeTriggeredPa[k] = windowMean(x, w.c, w.d);
    table.episodePostPa[k] = windowMean(x, w.e, w.f);
}

}  // namespace mv

/*
 * Computes a frame's current, derivative, time axis and geometry directly, without a recording to
 * read from. The current is filled over the whole stretch including lead-in and look-ahead, and
 * the derivative is then taken from it, so the current must be complete first. A second function
 * derives display limits from a finished frame.
 */
#include "support/synthetic_frame.h"

#include <algorithm>
#include <cmath>

namespace mv::test {

SyntheticFrame makeSyntheticFrame(int samples, float intervalMs,
                                  std::span<const SyntheticEvent> events, float baselinePa,
                                  float diffWindowMs, uint32_t seed) {
    SyntheticFrame f;
    const int read = samples + kStretchExtra;
    f.traces.allocate(read);
    f.timeAxis.resize(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) f.timeAxis[static_cast<size_t>(i)] = i * intervalMs;

    // Peak of exp(-t/5) - exp(-t/0.5), for scaling each event to its amplitude.
    const double tPeak = std::log(5.0 / 0.5) / (1.0 / 0.5 - 1.0 / 5.0);
    // The peak lies at ln(10) / 1.8 = 1.28 ms, where the difference is about 0.697; dividing by it
    // makes an event reach its stated amplitude.
    const double peak = std::exp(-tPeak / 5.0) - std::exp(-tPeak / 0.5);
    uint32_t state = seed;
    for (int i = 0; i < read; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the generator state are scaled to the range from -1 up to but
        // excluding 1. The unsigned state wraps modulo 2^32, so a seed always yields the same
        // noise.
        const double noise = (static_cast<double>(state >> 8) / (1u << 24)) * 2.0 - 1.0;
        // Time 0 is the sample after the lead-in, so an event with a negative time starts there
        // and its tail reaches into the frame.
        const double t = (i - kLeadIn) * static_cast<double>(intervalMs);
        double v = baselinePa + noise;
        for (const auto& e : events) {
            const double u = t - e.timeMs;
            if (u > 0) v += e.amplitudePa * (std::exp(-u / 5.0) - std::exp(-u / 0.5)) / peak;
        }
        f.traces.current[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    // A 2 ms window at 0.05 ms spans 40 samples. The minimum of 1 keeps the divisor from becoming
    // zero when the window is shorter than a sample.
    const int k = std::max(1, static_cast<int>(diffWindowMs / intervalMs + 0.5f));
    const float h = static_cast<float>(k) * intervalMs;
    for (int i = read - 1; i >= k; --i) {
        f.traces.derivative[static_cast<size_t>(i)] =
            (f.traces.current[static_cast<size_t>(i)] -
             f.traces.current[static_cast<size_t>(i - k)]) /
            h;
    }
    f.geometry.frameSamples = samples;
    f.geometry.frameCount = 1;
    f.geometry.readSamples = samples + kStretchExtra;
    f.geometry.sampleIntervalMs = intervalMs;
    f.geometry.frameDurationMs = static_cast<float>(samples) * intervalMs;
    return f;
}

void useSyntheticFrame(DetectParams& params, const SyntheticFrame& frame, float intervalMs) {
    (void)intervalMs;
    const int samples = static_cast<int>(frame.timeAxis.size());
    const float* panels[2] = {frame.traces.currentAt, frame.traces.derivativeAt};
    for (int s = 0; s < 2; ++s) {
        // The frame must hold at least one sample, as both results are dereferenced.
        const auto [lo, hi] = std::minmax_element(panels[s], panels[s] + samples);
        params.traceMin[s] = *lo;
        params.traceMax[s] = *hi;
    }
}

}  // namespace mv::test

// Synthetic trains for the block detectors' tests: a trace of events of known onsets in a noise
// model, a reader over it, and found onsets scored against the true ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "detect/deconvolution.h"
#include "synth/noise_models.h"
#include "synth/synthetic_events.h"

namespace mv::test {

inline constexpr double kDt = 0.05;  // 20 kHz

// A trace and a reader over it that repeats the nearest sample outside it.
struct Trace {
    std::vector<float> samples;
    SampleWindowReader reader() const {
        return [this](int64_t first, int count, float* out) {
            const auto n = static_cast<int64_t>(samples.size());
            for (int i = 0; i < count; ++i) {
                const int64_t p = std::clamp<int64_t>(first + i, 0, n - 1);
                out[i] = samples[static_cast<std::size_t>(p)];
            }
        };
    }
};

inline Trace trainTrace(const std::vector<double>& onsetsMs, float amplitude,
                        const NoiseModel& noise, double seconds) {
    SyntheticTrace s;
    s.sampleIntervalMs = kDt;
    s.sampleCount = static_cast<int64_t>(seconds * 1000.0 / kDt);
    s.holdingPa = -30.0f;
    for (const double t : onsetsMs) {
        SyntheticEvent e;
        e.onsetMs = t;
        e.amplitudePa = amplitude;
        e.riseTauMs = 0.4f;
        e.decayTauMs = 4.0f;
        s.events.push_back(e);
    }
    Trace trace{synthesizeTrace(s)};
    const std::vector<float> n = modelNoise(noise, s.sampleCount, kDt);
    for (std::size_t i = 0; i < n.size(); ++i) trace.samples[i] += n[i];
    return trace;
}

// Found onsets matched one to one to true onsets 1 ms before to 3 ms after them.
struct Score {
    int hits = 0;
    int misses = 0;
    int false_ = 0;
};
inline Score score(const std::vector<double>& truth, const std::vector<int64_t>& found) {
    Score s;
    std::vector<bool> used(found.size(), false);
    for (const double t : truth) {
        bool hit = false;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const double ms = static_cast<double>(found[i]) * kDt;
            if (!used[i] && ms >= t - 1.0 && ms <= t + 3.0) {
                used[i] = hit = true;
                break;
            }
        }
        hit ? ++s.hits : ++s.misses;
    }
    s.false_ = static_cast<int>(std::count(used.begin(), used.end(), false));
    return s;
}

}  // namespace mv::test

/*
 * Adds up white noise, flicker, hum and drift sample by sample; a part whose amplitude is 0
 * contributes nothing. White noise, flicker and the hum phases each have their own generator, all
 * derived from the one seed, so switching one part off leaves the random draws of the others
 * unchanged. The three named models build on one another.
 */
#include "synth/noise_models.h"

#include <cmath>
#include <numbers>

#include "synth/synthetic_events.h"

namespace mv {

namespace {

// One first-order low-pass stage driven by white noise, scaled to unit variance.
struct FlickerStage {
    double a = 0.0;  // pole
    double b = 0.0;  // input weight
    double y = 0.0;
};

}  // namespace

std::vector<float> modelNoise(const NoiseModel& m, int64_t count, double dt) {
    std::vector<float> out(count > 0 ? static_cast<std::size_t>(count) : 0);
    NormalSource white(m.seed);
    NormalSource flickerSource(m.seed * 2654435761u + 17u);
    // Octave-spaced stages of equal variance sum to a 1/f spectrum between the lowest and the
    // highest corner.
    std::vector<FlickerStage> stages;
    if (m.flickerSdPa > 0.0f && m.flickerLowHz > 0.0 && m.flickerCornerHz > m.flickerLowHz) {
        // The default corners give eight stages: 100, 50, 25 and so on down to 0.78 Hz, as the
        // next, 0.39, lies below 0.5.
        for (double f = m.flickerCornerHz; f >= m.flickerLowHz; f /= 2.0) {
            FlickerStage s;
            s.a = std::exp(-2.0 * std::numbers::pi * f * dt / 1000.0);
            // Keeps the variance at 1 from step to step, since a * a + b * b = 1.
            s.b = std::sqrt(1.0 - s.a * s.a);
            stages.push_back(s);
        }
        // Start each stage in its stationary state.
        for (FlickerStage& s : stages) s.y = flickerSource.next();
    }
    // Variances of independent stages add, so eight of them have an SD of sqrt(8), which is
    // divided out here. Without stages the gain must be 0, as dividing by sqrt(0) would turn the
    // output into NaN.
    const double stageGain =
        stages.empty() ? 0.0 : m.flickerSdPa / std::sqrt(static_cast<double>(stages.size()));
    std::mt19937 phases(m.seed + 101u);
    std::vector<double> humPhase;
    for (int k = 1; k <= m.humHarmonics; ++k) {
        // A 32-bit draw divided by 2^32 lies in [0, 1), so the phase stays below one full turn.
        humPhase.push_back(2.0 * std::numbers::pi * (static_cast<double>(phases()) / 4294967296.0));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * dt / 1000.0;  // s
        double v = m.whiteSdPa != 0.0f ? m.whiteSdPa * white.next() : 0.0;
        double flicker = 0.0;
        for (FlickerStage& s : stages) {
            s.y = s.a * s.y + s.b * flickerSource.next();
            flicker += s.y;
        }
        v += stageGain * flicker;
        if (m.humPa != 0.0f) {
            for (int k = 1; k <= m.humHarmonics; ++k) {
                v += m.humPa / k *
                     std::sin(2.0 * std::numbers::pi * k * m.humHz * t +
                              humPhase[static_cast<std::size_t>(k - 1)]);
            }
        }
        if (m.driftPa != 0.0f) {
            v += m.driftPa * (std::sin(2.0 * std::numbers::pi * t / 17.0) +
                              std::sin(2.0 * std::numbers::pi * t / 43.0 + 1.0));
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

NoiseModel whiteNoiseModel(float sd, uint32_t seed) {
    NoiseModel m;
    m.whiteSdPa = sd;
    m.seed = seed;
    return m;
}

// For an sd of 2 the flicker SD is 0.6 and the hum 1 pA; the drift does not scale with sd.
NoiseModel colouredNoiseModel(float sd, uint32_t seed) {
    NoiseModel m = whiteNoiseModel(sd, seed);
    m.flickerSdPa = 0.3f * sd;
    m.humPa = 0.5f * sd;
    m.driftPa = 3.0f;
    return m;
}

NoiseModel harshNoiseModel(float sd, uint32_t seed) {
    NoiseModel m = colouredNoiseModel(sd, seed);
    m.flickerSdPa = sd;
    return m;
}

}  // namespace mv

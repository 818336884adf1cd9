// Rig noise beyond white: 1/f noise below a corner, mains hum with harmonics and slow drift,
// added to a trace. Same model and seed, same noise on every platform (std::mt19937 through our
// own Box-Muller transform).
#pragma once

#include <cstdint>
#include <vector>

namespace mv {

struct NoiseModel {
    float whiteSdPa = 0.0f;
    // 1/f noise from `flickerLowHz` up to `flickerCornerHz` (equal power per octave, falling as
    // 1/f^2 above the corner), of total SD `flickerSdPa`.
    float flickerSdPa = 0.0f;
    double flickerLowHz = 0.5;
    double flickerCornerHz = 100.0;
    // Mains hum: a sine of amplitude `humPa` at `humHz` and its harmonics, the k-th at
    // humPa / k (k = 2 .. humHarmonics), phases from the seed.
    float humPa = 0.0f;
    double humHz = 50.0;
    int humHarmonics = 3;
    // Slow drift: the sum of two sines of periods 17 and 43 s, peak amplitude `driftPa` each.
    float driftPa = 0.0f;
    uint32_t seed = 1;
};

// `count` samples of the model's noise at `sampleIntervalMs`. Cost: count x (flicker stages + 1).
std::vector<float> modelNoise(const NoiseModel& model, int64_t count, double sampleIntervalMs);

// The models of the deconvolution bench, for a white SD `sd`: white only; "coloured" (1/f part of
// SD 0.3 sd below 100 Hz, 50 Hz hum at sd / 2, drift 3 pA); "harsh" (the 1/f part's power equal
// to the white noise's).
NoiseModel whiteNoiseModel(float sd, uint32_t seed);
NoiseModel colouredNoiseModel(float sd, uint32_t seed);
NoiseModel harshNoiseModel(float sd, uint32_t seed);

}  // namespace mv

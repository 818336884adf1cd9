// What the spectrum of a recording's current says about its noise: mains hum (a line at 45-65 Hz
// and lines at its harmonics) and noise that is strongly coloured at low frequencies (1/f noise,
// drift), either of which a derivative trigger set for white noise handles badly.
#pragma once

#include <cstdint>
#include <vector>

namespace mv {

inline constexpr float kHumLineDb = 10.0f;  // a line this far above its neighbours is hum
// Power density of quiet stretches between 5 and 50 Hz at this multiple of that between 300 and
// 1000 Hz or more is called strongly coloured (white noise gives 1).
inline constexpr float kColouredRatio = 4.0f;

struct MainsHum {
    bool found = false;
    float frequencyHz = 0.0f;    // of the fundamental, from the strongest line in 45-65 Hz
    float rmsPa = 0.0f;          // of the fundamental and its harmonics together
    float aboveFloorDb = 0.0f;   // the fundamental's line over the neighbouring density
    std::vector<int> harmonics;  // orders k >= 2 whose line stands out as well
};

struct NoiseColour {
    bool measured = false;  // false: too few quiet stretches long enough to tell
    float lowToHighRatio = 0.0f;
    bool strong = false;
};

struct NoiseSpectrum {
    MainsHum hum;
    NoiseColour colour;
    double resolutionHz = 0.0;  // of the hum search
};

// `current` (pA) sampled every `sampleIntervalMs`; `quiet` is 1 where no event is near (the
// colour is measured only on stretches quiet throughout, since events add power at low
// frequencies too). Hum lines are searched on the whole recording: events add no lines.
// Recordings too short for a spectrum give nothing found and nothing measured.
NoiseSpectrum examineNoiseSpectrum(const std::vector<float>& current,
                                   const std::vector<uint8_t>& quiet, float sampleIntervalMs);

}  // namespace mv

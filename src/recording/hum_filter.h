// Mains hum removal: a cascade of IIR notches at the mains frequency and its harmonics, and the
// measurement of that frequency from a recording's spectrum.
//
// Each notch has the same Q (25: 2 Hz wide at 50 Hz, k × 2 Hz at the k-th harmonic), so that a
// mains frequency measured or set slightly off (real mains wander by some 0.05 Hz) is notched
// as deeply at every harmonic. An IIR filter remembers what came before; frames are filtered one
// at a time and on either thread, so every stretch is filtered from a fixed number of samples
// before it (the warm-up) with the filter started at rest on its first sample: a sample's result
// depends only on the recording and its position, never on the frames read before it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mv {

inline constexpr double kMainsLowHz = 45.0;
inline constexpr double kMainsHighHz = 65.0;
inline constexpr double kDefaultMainsHz = 50.0;
inline constexpr double kNotchQ = 25.0;
inline constexpr int kMaxHumHarmonics = 10;

struct HumNotches {
    double mainsHz = 0.0;
    int harmonics = 0;  // 0: nothing to remove
    // Per harmonic k (1-based at index k - 1): y = b0 (x + x2) + a1 (x1 - y1) - a2 y2.
    double b0[kMaxHumHarmonics] = {};
    double a1[kMaxHumHarmonics] = {};
    double a2[kMaxHumHarmonics] = {};
    int settle[kMaxHumHarmonics] = {};  // samples for the k-th notch to forget its start (e^-8)
    int warmUp = 0;                     // the largest of them: the first notch's
};

// The notches for `mainsHz` at `sampleIntervalMs`: the harmonics up to 10, below the low-pass
// cutoff `lowPassHz` (none when 0) and below 0.45 × the sampling rate. No harmonics for a
// frequency that is not positive and finite.
HumNotches humNotches(double mainsHz, double sampleIntervalMs, float lowPassHz);

// Filters samples[0 .. count-1] in place through the notches, the k-th starting at rest at
// sample max(0, warmUp - settle[k]) (its earlier outputs are its input): samples[0 .. warmUp-1]
// are the caller's warm-up and hold nothing useful afterwards. Double-precision state.
void removeHum(const HumNotches& notches, float* samples, int count);

// removeHum of up to kHumLanes signals of equal length side by side, in the lanes of vectors:
// each signal's result is removeHum's to the bit. stretches[0 .. lanes-1] are filtered in place.
inline constexpr int kHumLanes = 4;
void removeHumSideBySide(const HumNotches& notches, float* const* stretches, int lanes, int count);

// Reads positions [first, first + count) of a current into out (positions outside the recording
// repeating its nearest sample).
using HumWindowReader = std::function<void(int64_t first, int count, float* out)>;

// The mains line of a recording: the strongest spectral line between 45 and 65 Hz of up to 16 s
// from its middle (Hann window, power interpolated between bins), when it stands at least 100
// times above the median power around it. hz 0 and a reason when there is none or the recording
// is too short (under 1 s) to tell.
struct MainsLine {
    double hz = 0.0;
    std::string reason;
};
MainsLine measureMainsLine(const HumWindowReader& read, int64_t sampleCount,
                           double sampleIntervalMs);

}  // namespace mv

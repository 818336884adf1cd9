// Synthetic current traces with known events: postsynaptic currents of given shape, time,
// amplitude and kinetics on a holding level, with Gaussian noise, slow drift and fast
// transients. Same description and seed, same trace, on every platform: the noise comes from
// std::mt19937 (the same sequence in every standard library) through our own Box-Muller
// transform.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace mv {

enum class EventShape {
    differenceOfExponentials,  // A (e^(-t/decay) - e^(-t/rise)) scaled so its peak is A
    alpha,                     // A (t/decay) e^(1 - t/decay): peak A at t = decay
};

struct SyntheticEvent {
    double onsetMs = 0.0;        // start of the event, from the start of the trace
    float amplitudePa = -20.0f;  // signed peak; inward currents are negative
    float riseTauMs = 0.5f;      // rise time constant (difference of exponentials only)
    float decayTauMs = 5.0f;     // decay time constant; for Alpha the time to peak
    EventShape shape = EventShape::differenceOfExponentials;
};

// A fast transient (an artefact, an action current): rise 0.05 ms, decay 0.3 ms. Give it the
// sign opposite to the events to test the rejection rules.
SyntheticEvent fastTransient(double onsetMs, float amplitudePa);

struct SyntheticTrace {
    double sampleIntervalMs = 0.05;
    int64_t sampleCount = 0;
    float holdingPa = 0.0f;  // constant level
    float noiseSdPa = 0.0f;  // white Gaussian noise
    uint32_t seed = 1;
    float driftPaPerS = 0.0f;                // linear drift from the first sample on
    float wanderPa = 0.0f;                   // slow sinusoidal drift: amplitude ...
    double wanderPeriodMs = 10000.0;         // ... and period
    std::vector<SyntheticEvent> events;      // the events to be found
    std::vector<SyntheticEvent> transients;  // other deflections, summed the same way
};

// Value of `e` at `tMs` after its onset (0 before it).
double eventValue(const SyntheticEvent& e, double tMs);

// Time from onset to peak, in ms.
double eventPeakMs(const SyntheticEvent& e);

// The trace: sample i is at i × sampleIntervalMs. Each event is summed over 15 of its slowest
// time constants after its onset. Cost: sampleCount plus the events' spans; allocates the trace.
std::vector<float> synthesizeTrace(const SyntheticTrace& trace);

// Standard normal numbers from a seeded std::mt19937 by the Box-Muller transform.
struct NormalSource {
    explicit NormalSource(uint32_t seed) : engine(seed) {}
    double next();

    std::mt19937 engine;
    bool haveSpare = false;
    double spare = 0.0;
};

// Onset times of a Poisson train of `ratePerS` over [startMs, endMs), at least `minGapMs` apart
// (a draw closer than that to the previous onset is moved to the gap). Seeded, reproducible.
std::vector<double> poissonOnsets(double ratePerS, double startMs, double endMs, double minGapMs,
                                  uint32_t seed);

}  // namespace mv

/*
 * Builds traces of fixed content and writes them to disk. A common base sets 20 kHz sampling,
 * noise and seed, each builder then appends its events and adjusts levels, and nothing is
 * synthesized until the finished trace is written out. Seeds are constants, so repeated calls
 * describe the same recording.
 */
#include "support/example_recordings.h"

#include "synth/synthetic_abf.h"

namespace mv::test {

namespace {

SyntheticTrace base(double durationMs) {
    SyntheticTrace s;
    s.sampleIntervalMs = 0.05;
    // Adding 0.5 rounds to the nearest sample, because 0.05 has no exact binary form and the
    // quotient may land just below a whole number; 600 ms gives 12000 samples.
    s.sampleCount = static_cast<int64_t>(durationMs / s.sampleIntervalMs + 0.5);
    s.holdingPa = 0.0f;
    s.noiseSdPa = 0.5f;
    s.seed = 3;
    return s;
}

void addEvent(SyntheticTrace& s, double onsetMs, float amplitudePa) {
    SyntheticEvent e;
    e.onsetMs = onsetMs;
    e.amplitudePa = amplitudePa;
    s.events.push_back(e);
}

}  // namespace

SyntheticTrace gapFreeExample() {
    SyntheticTrace s = base(1000.0);
    const double onsets[] = {3.0, 60.0, 150.0, 320.5, 555.0, 702.0, 965.0};
    const float amplitudes[] = {-30.0f, -25.0f, -40.0f, -20.0f, -35.0f, -30.0f, -25.0f};
    for (int i = 0; i < 7; ++i) addEvent(s, onsets[i], amplitudes[i]);
    return s;
}

SyntheticTrace episodicExample() {
    SyntheticTrace s = base(600.0);
    // With 200 ms sweeps, 205 ms falls 5 ms into sweep 2, within its ignored 10 ms.
    for (double onset : {30.0, 80.0, 120.0, 205.0, 250.0, 330.0, 380.0, 460.0, 520.0, 560.0}) {
        addEvent(s, onset, -30.0f);
    }
    return s;
}

SyntheticTrace quietExample() {
    return base(500.0);
}

SyntheticTrace longExample(double minutes) {
    SyntheticTrace s = base(minutes * 60000.0);
    s.holdingPa = -40.0f;
    s.noiseSdPa = 1.5f;
    for (double onset : poissonOnsets(5.0, 0.0, minutes * 60000.0, 5.0, 9)) {
        addEvent(s, onset, 30.0f);
    }
    return s;
}

bool writeExample(const std::string& path, const SyntheticTrace& trace, int sweepSamples) {
    return writeSyntheticAbf(
        path,
        singleChannelRecording(synthesizeTrace(trace),
                               static_cast<float>(trace.sampleIntervalMs * 1000.0), sweepSamples));
}

}  // namespace mv::test

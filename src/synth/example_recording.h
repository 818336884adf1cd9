// The bundled example: a synthetic recording with known inward postsynaptic currents, the
// parameters that suit it, and the check of what a run found against what was put in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {

struct ExampleRecording {
    SyntheticAbf abf;                    // 60 s gap-free at 20 kHz, one channel in pA
    std::vector<SyntheticEvent> events;  // the known events, in time order
};

// Always the same recording: seeded noise and event train.
ExampleRecording makeExampleRecording();

// Parameter rows (label, value as in a parameter file) that differ from the defaults for the
// example: a negative trigger fitted to its noise (the default +1 pA/ms fires on the decays of
// inward events), a short trigger duration, no sweep display.
std::vector<std::pair<std::string, std::string>> exampleParameters();

struct EventMatch {
    int known = 0;  // events put into the recording
    int found = 0;  // known events with a detected event near their onset
    int other = 0;  // detected events near no known event
};

// Pairs each detected event time (ms) with the first unpaired known event whose onset lies
// within [time - afterMs, time + beforeMs]: the trigger comes shortly after the onset.
EventMatch matchEvents(const std::vector<SyntheticEvent>& known,
                       const std::vector<double>& detectedMs, double beforeMs = 1.0,
                       double afterMs = 4.0);

// Event times in ms read from an event table file (third column, seconds); empty when the file
// cannot be read.
std::vector<double> readEventTimesMs(const std::string& eventTablePath);

}  // namespace mv

/*
 * Makes a synthetic trace from fixed seeds and keeps its event list, so that a detection run on it
 * can be scored. readEventTimesMs brings the times a run wrote into ms, the unit of the known
 * onsets, and matchEvents then pairs the two lists in one forward pass.
 */
#include "synth/example_recording.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/c_number.h"

namespace mv {

namespace {

constexpr double kIntervalMs = 0.05;  // 20 kHz
constexpr double kDurationMs = 60000.0;

}  // namespace

ExampleRecording makeExampleRecording() {
    ExampleRecording ex;
    SyntheticTrace trace;
    trace.sampleIntervalMs = kIntervalMs;
    // 60000 / 0.05 gives 1,200,000 samples.
    trace.sampleCount = static_cast<int64_t>(kDurationMs / kIntervalMs);
    trace.holdingPa = -30.0f;
    trace.noiseSdPa = 2.0f;
    trace.seed = 20261215;
    trace.wanderPa = 4.0f;
    trace.wanderPeriodMs = 20000.0;
    // About 3 events a second, at least 15 ms apart, of 12 to 60 pA with varied kinetics.
    const std::vector<double> onsets = poissonOnsets(3.0, 50.0, kDurationMs - 100.0, 15.0, 7);
    NormalSource draw(11);
    for (double onset : onsets) {
        SyntheticEvent e;
        e.onsetMs = onset;
        // The normal distribution function turns a normal draw into a uniform one: a draw of 0
        // gives u = 0.5 and an amplitude of -36 pA. Each event takes three draws from the same
        // source, so adding or reordering draws changes the events that follow.
        const double u = 0.5 + 0.5 * std::erf(draw.next() / std::sqrt(2.0));  // uniform 0..1
        e.amplitudePa = static_cast<float>(-12.0 - 48.0 * u);
        // The absolute value keeps the rise from falling below 0.3 ms, and the decay below 4 ms.
        e.riseTauMs = static_cast<float>(0.3 + 0.1 * std::abs(draw.next()));
        e.decayTauMs = static_cast<float>(4.0 + 1.0 * std::abs(draw.next()));
        ex.events.push_back(e);
    }
    trace.events = ex.events;
    ex.abf = singleChannelRecording(synthesizeTrace(trace), static_cast<float>(kIntervalMs * 1000));
    return ex;
}

std::vector<std::pair<std::string, std::string>> exampleParameters() {
    return {
        {"Diff. trigger ([+-]pa/ms)", "-2.5"},
        {"Duration of trigger (ms)", "0.5"},
        {"Enable Sweep Display", "0"},
    };
}

EventMatch matchEvents(const std::vector<SyntheticEvent>& known,
                       const std::vector<double>& detectedMs, double beforeMs, double afterMs) {
    EventMatch m;
    m.known = static_cast<int>(known.size());
    std::vector<bool> taken(known.size(), false);
    // Moves only forward: an onset too early for one time is too early for the later ones.
    size_t first = 0;  // both lists are in time order
    for (double t : detectedMs) {
        while (first < known.size() && known[first].onsetMs < t - afterMs) ++first;
        bool paired = false;
        for (size_t k = first; k < known.size() && known[k].onsetMs <= t + beforeMs; ++k) {
            // Onsets 10 and 12 with detections at 11, 13 and 13.5 and the default window: 11 takes
            // 10, 13 takes 12, and 13.5 finds both taken and counts as other.
            if (!taken[k]) {
                taken[k] = true;
                paired = true;
                break;
            }
        }
        if (paired) {
            ++m.found;
        } else {
            ++m.other;
        }
    }
    return m;
}

std::vector<double> readEventTimesMs(const std::string& eventTablePath) {
    std::vector<double> times;
    std::ifstream in(eventTablePath, std::ios::binary);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        if (++lineNumber <= 2) continue;  // the path line and the headers
        std::istringstream cells(line);
        std::string cell;
        // The condition does the work: each pass overwrites cell, so the third column is left in
        // it.
        for (int column = 0; column < 3 && std::getline(cells, cell, '\t'); ++column) {
        }
        times.push_back(readDouble(cell.c_str()) * 1000.0);
    }
    return times;
}

}  // namespace mv

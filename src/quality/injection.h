// Events of the recording's own shape put into a copy of it: where, how large, and the copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/recording_analysis.h"
#include "quality/recording_trace.h"

namespace mv {

struct InjectedEvent {
    double onsetMs = 0.0;
    float amplitudePa = 0.0f;  // signed peak
    int bin = 0;
};

struct InjectionPlan {
    std::vector<InjectedEvent> events;  // in time order
    std::vector<float> binEdgesPa;      // magnitudes, bins + 1 edges, log-spaced
    int requested = 0;
    double spacingMs = 0.0;  // no injection closer than this to a detection or another one
};

// Draws `count` events (fewer when the recording has no room for them) from a std::mt19937 seeded
// with `seed`: event i gets bin i mod bins and a magnitude log-uniform inside it, between
// `lowPa` and `highPa`; onsets uniform over the recording less 100 ms at each end, each at least
// max(15 ms, 5 decay constants) away from every detection of `analysis` and every other
// injection. Gives up after 200 draws per event.
InjectionPlan planInjection(const RecordingAnalysis& analysis, double durationMs,
                            const EventShapeFit& shape, float lowPa, float highPa, int bins,
                            int count, uint32_t seed);

// The sum of the planned events (shape of `shape`) at the recording's samples.
std::vector<float> injectedSignal(const InjectionPlan& plan, const EventShapeFit& shape,
                                  size_t sampleCount, float sampleIntervalMs);

// Copies `sourcePath` to `copyPath` byte for byte with `added` (pA) added to the analysed
// channel: 16-bit counts rounded and held to their range, reals added as they are. The source
// is only read. False with `error` set when either file fails.
bool writeInjectedCopy(const std::string& sourcePath, const SampleLayout& layout,
                       const std::vector<float>& added, const std::string& copyPath,
                       std::string& error);

}  // namespace mv

// Events of the recording's own shape put into a copy of it: where, how large, and the copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/recording_analysis.h"
#include "recording/channel_copy.h"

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
// `lowPa` and `highPa`. An onset is a random detection of `analysis` plus a random interval
// between two consecutive detections, so that the injected events have earlier events as close
// before them as the recording's own events have (the decay and the refractory trigger of an
// earlier event make a close follower harder to find; events injected only into quiet stretches
// would overstate the recall of a busy recording). With fewer than three detections the onsets
// are uniform, and so are the last 100 of the 200 draws an event gets. An onset is kept when it
// lies 100 ms inside the recording, more than 4 ms from every detection (beyond the matching
// window, so each detection of the copy is an original or an injected one) and `spacingMs` = max(15
// ms, 5 decay constants) from every other injection. An event that finds no place in 200 draws is
// left out.
InjectionPlan planInjection(const RecordingAnalysis& analysis, double durationMs,
                            const EventShapeFit& shape, float lowPa, float highPa, int bins,
                            int count, uint32_t seed);

// The sum of the planned events (shape of `shape`) at the recording's samples, as stretches that
// cover each event for 15 decay constants; events whose stretches meet share one.
std::vector<ChannelPatch> injectedPatches(const InjectionPlan& plan, const EventShapeFit& shape,
                                          size_t sampleCount, float sampleIntervalMs);

}  // namespace mv

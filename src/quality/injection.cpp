/*
 * Plans where synthetic events go and renders the plan as sparse patches of samples. The plan is
 * drawn first, by rejection: a candidate onset is tested against the recording's edges, the
 * detections and the onsets already accepted, and redrawn when it fails. Rendering then walks the
 * plan in time order, which the planning guarantees with its final sort, and takes the time
 * constants from the same shape that set the spacing.
 */
#include "quality/injection.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "synth/synthetic_events.h"

namespace mv {

namespace {

constexpr double kEdgeMs = 100.0;
// Beyond the matching window on both sides, so that every detection of the copy is either an
// original one or an injected one.
constexpr double kClearOfDetectionsMs = 4.0;
// Draws after a detection; then uniform ones (a recording of perfectly regular events would
// otherwise put every draw onto the next event).
constexpr int kAnchoredAttempts = 100;

// Uniform in [0, 1) from the engine's 32-bit words, the same on every standard library.
double uniform(std::mt19937& engine) {
    return static_cast<double>(engine()) / 4294967296.0;
}

// Looking at one entry is enough: if the first one at or after t - spacing is not below t +
// spacing, no later one is. The list must be sorted.
bool nearAny(const std::vector<double>& sorted, double t, double spacing) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t - spacing);
    return it != sorted.end() && *it < t + spacing;
}

SyntheticEvent syntheticOf(const InjectedEvent& e, const EventShapeFit& shape) {
    SyntheticEvent s;
    s.onsetMs = e.onsetMs;
    s.amplitudePa = e.amplitudePa;
    s.riseTauMs = shape.riseTauMs;
    s.decayTauMs = shape.decayTauMs;
    return s;
}

}  // namespace

InjectionPlan planInjection(const RecordingAnalysis& analysis, double durationMs,
                            const EventShapeFit& shape, float lowPa, float highPa, int bins,
                            int count, uint32_t seed) {
    InjectionPlan plan;
    plan.requested = count;
    bins = std::max(bins, 1);
    for (int b = 0; b <= bins; ++b) {
        // Edges grow by a constant ratio: 5 to 20 pA in two bins gives 5, 10 and 20. Both limits
        // must be positive.
        plan.binEdgesPa.push_back(
            static_cast<float>(lowPa * std::pow(highPa / lowPa, b / static_cast<double>(bins))));
    }
    plan.spacingMs = std::max(15.0, 5.0 * shape.decayTauMs);
    std::vector<double> detections;
    for (const DetectedEvent& e : analysis.events) detections.push_back(e.timeMs);
    std::sort(detections.begin(), detections.end());
    std::set<double> taken;
    std::mt19937 engine(seed);
    const double span = durationMs - 2.0 * kEdgeMs;
    // A recording of 200 ms or less has no room between the edges; the plan keeps its bin edges
    // and spacing but no events.
    if (span <= 0.0) return plan;
    std::vector<double> intervals;
    for (size_t k = 1; k < detections.size(); ++k) {
        intervals.push_back(detections[k] - detections[k - 1]);
    }
    const bool crowded = intervals.size() >= 2;
    // The min keeps the index inside the list should the product round up to its size. The list
    // must not be empty, which the crowded test ensures.
    auto pick = [&](const std::vector<double>& v) {
        return v[std::min(v.size() - 1, static_cast<size_t>(uniform(engine) * v.size()))];
    };
    for (int i = 0; i < count; ++i) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const bool anchored = crowded && attempt < kAnchoredAttempts;
            const double t =
                anchored ? pick(detections) + pick(intervals) : kEdgeMs + span * uniform(engine);
            if (t < kEdgeMs || t > durationMs - kEdgeMs) continue;
            if (nearAny(detections, t, kClearOfDetectionsMs)) continue;
            auto next = taken.lower_bound(t - plan.spacingMs);
            if (next != taken.end() && *next < t + plan.spacingMs) continue;
            taken.insert(t);
            // The bin follows the event's number, not the count placed so far, so an event that
            // finds no place leaves its own bin one short and the others unchanged.
            const int bin = i % bins;
            const double u = (bin + uniform(engine)) / bins;
            const double magnitude = lowPa * std::pow(highPa / lowPa, u);
            plan.events.push_back({t, static_cast<float>(shape.sign * magnitude), bin});
            break;
        }
    }
    std::sort(plan.events.begin(), plan.events.end(),
              [](const InjectedEvent& a, const InjectedEvent& b) { return a.onsetMs < b.onsetMs; });
    return plan;
}

std::vector<ChannelPatch> injectedPatches(const InjectionPlan& plan, const EventShapeFit& shape,
                                          size_t sampleCount, float sampleIntervalMs) {
    std::vector<ChannelPatch> patches;
    const double dt = sampleIntervalMs;
    size_t end = 0;  // one past the last sample of the last patch
    for (const InjectedEvent& e : plan.events) {
        const SyntheticEvent s = syntheticOf(e, shape);
        // The first sample at or after the onset. With 0.1 ms samples and a decay of 5 ms, an
        // event at 200 ms covers samples 2000 to 2749.
        const auto from = static_cast<size_t>(std::max(0.0, std::ceil(e.onsetMs / dt)));
        const auto to =
            std::min(sampleCount,
                     static_cast<size_t>(std::ceil((e.onsetMs + 15.0 * shape.decayTauMs) / dt)));
        // Nothing is left to draw when the onset lies beyond the last sample.
        if (from >= to) continue;
        if (patches.empty() || from >= end) {
            patches.push_back({from, {}});
        }
        ChannelPatch& p = patches.back();
        // Growing with zeros keeps what earlier events put there. The spacing is shorter than the
        // 15 decay constants drawn, so tails can overlap, and the loop below adds instead of
        // assigning.
        if (p.first + p.values.size() < to) p.values.resize(to - p.first, 0.0f);
        for (size_t i = from; i < to; ++i) {
            p.values[i - p.first] +=
                static_cast<float>(eventValue(s, static_cast<double>(i) * dt - e.onsetMs));
        }
        end = std::max(end, to);
    }
    return patches;
}

}  // namespace mv

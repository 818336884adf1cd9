#include "quality/injection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <set>

#include "recording/little_endian.h"
#include "recording/synthetic_events.h"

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
    if (span <= 0.0) return plan;
    std::vector<double> intervals;
    for (size_t k = 1; k < detections.size(); ++k) {
        intervals.push_back(detections[k] - detections[k - 1]);
    }
    const bool crowded = intervals.size() >= 2;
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

std::vector<float> injectedSignal(const InjectionPlan& plan, const EventShapeFit& shape,
                                  size_t sampleCount, float sampleIntervalMs) {
    std::vector<float> added(sampleCount, 0.0f);
    const double dt = sampleIntervalMs;
    for (const InjectedEvent& e : plan.events) {
        const SyntheticEvent s = syntheticOf(e, shape);
        const double endMs = e.onsetMs + 15.0 * shape.decayTauMs;
        auto i = static_cast<size_t>(std::max(0.0, std::ceil(e.onsetMs / dt)));
        for (; i < sampleCount && static_cast<double>(i) * dt < endMs; ++i) {
            added[i] += static_cast<float>(eventValue(s, static_cast<double>(i) * dt - e.onsetMs));
        }
    }
    return added;
}

void addToChannel(std::string& bytes, const SampleLayout& layout, const std::vector<float>& added) {
    const int64_t width = layout.real ? 4 : 2;
    const int64_t stride = width * layout.channels;
    for (size_t i = 0; i < added.size(); ++i) {
        if (added[i] == 0.0f) continue;
        const int64_t at = layout.dataStart + static_cast<int64_t>(i) * stride;
        if (at < 0 || at + width > static_cast<int64_t>(bytes.size())) break;
        auto* p = reinterpret_cast<unsigned char*>(bytes.data() + at);
        uint32_t bits;
        if (layout.real) {
            const float v = loadF32(p) + added[i];
            std::memcpy(&bits, &v, 4);
        } else {
            const double counts =
                std::round(loadI16(p) + static_cast<double>(added[i]) / layout.adcScale);
            bits =
                static_cast<uint16_t>(static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0)));
        }
        for (int64_t b = 0; b < width; ++b) p[b] = static_cast<unsigned char>(bits >> (8 * b));
    }
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    bytes.assign(static_cast<size_t>(std::max<std::streamoff>(size, 0)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (size < 0 || !in) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write the temporary copy " + path;
        return false;
    }
    return true;
}

}  // namespace mv

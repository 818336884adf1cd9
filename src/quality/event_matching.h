// One-to-one pairing of detections with known event onsets by time.
#pragma once

#include <vector>

namespace mv {

inline constexpr double kMatchBeforeMs = 1.0;  // a detection may lie this far before the onset
inline constexpr double kMatchAfterMs = 3.0;   // ... or this far after it

// Both lists in increasing order. Each detection, in order, takes the earliest onset not yet
// taken with onset - beforeMs <= detection <= onset + afterMs. Returns, per onset, the index of
// its detection or -1.
std::vector<int> matchOnsets(const std::vector<double>& onsetsMs,
                             const std::vector<double>& detectionsMs,
                             double beforeMs = kMatchBeforeMs, double afterMs = kMatchAfterMs);

struct MatchCounts {
    int known = 0;
    int found = 0;
    int detections = 0;
    double recall() const { return known > 0 ? static_cast<double>(found) / known : 0.0; }
    double precision() const {
        return detections > 0 ? static_cast<double>(found) / detections : 0.0;
    }
    double f1() const {
        const double r = recall(), p = precision();
        return r + p > 0.0 ? 2.0 * r * p / (r + p) : 0.0;
    }
};

MatchCounts countMatches(const std::vector<double>& onsetsMs,
                         const std::vector<double>& detectionsMs);

}  // namespace mv

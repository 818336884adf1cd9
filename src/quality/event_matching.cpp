/*
 * Sweeps once through two sorted lists and pairs them greedily, one to one; the summary counts are
 * taken from that pairing. Neither list is sorted here.
 */
#include "quality/event_matching.h"

#include <cstddef>

namespace mv {

std::vector<int> matchOnsets(const std::vector<double>& onsetsMs,
                             const std::vector<double>& detectionsMs, double beforeMs,
                             double afterMs) {
    std::vector<int> match(onsetsMs.size(), -1);
    // Start times only grow, so an onset too early for one detection is too early for later ones.
    std::size_t first = 0;
    for (std::size_t d = 0; d < detectionsMs.size(); ++d) {
        const double t = detectionsMs[d];
        while (first < onsetsMs.size() && onsetsMs[first] < t - afterMs) ++first;
        for (std::size_t k = first; k < onsetsMs.size() && onsetsMs[k] <= t + beforeMs; ++k) {
            // Onsets 10 and 11, detections 10.5 and 11.2: the second skips the taken 10.
            if (match[k] < 0) {
                match[k] = static_cast<int>(d);
                break;
            }
        }
    }
    return match;
}

MatchCounts countMatches(const std::vector<double>& onsetsMs,
                         const std::vector<double>& detectionsMs) {
    MatchCounts c;
    c.known = static_cast<int>(onsetsMs.size());
    c.detections = static_cast<int>(detectionsMs.size());
    for (int m : matchOnsets(onsetsMs, detectionsMs)) c.found += m >= 0 ? 1 : 0;
    return c;
}

}  // namespace mv

// The per-file store of detected events: parallel columns of 64,000 rows.
//
// Row 0 of `timeMs` holds the number of stored events (as a real); events occupy rows 1..count in
// the order they were stored. The episode columns (episodePrePa, episodeTriggeredPa,
// episodePostPa, episodeDirectPa) are indexed by episode (frame) number instead. Allocated once
// per file by the run driver; detection fills it; the exporters read it.
#pragma once

#include <string>
#include <vector>

namespace mv {

inline constexpr int kEventRows = 64000;
inline constexpr int kMaxStoredEvents = 63999;

struct EventTable {
    std::vector<float> timeMs;       // row 0: count; row i: trigger time from recording start
    std::vector<float> amplitudePa;  // averaged peak minus event baseline, signed
    std::vector<float> riseTimeMs;   // 10-90 % rise time, -1 when not measured
    std::vector<float> halfWidthMs;  // width at 50 %, -1 when not measured
    std::vector<float> width90Ms;    // width at 10 % (after 90 % decay), -1 when not measured
    std::vector<float> chargePaMs;   // charge of a Type I event, -1 when not measured
    std::vector<float> baselinePa;
    std::vector<float> episodePrePa;        // row k: mean of sweep k before the stimulus
    std::vector<float> episodeTriggeredPa;  // row k: mean in the stimulus window
    std::vector<float> episodePostPa;       // row k: mean after the stimulus
    std::vector<float> width25Ms;           // width at 75 % (after 25 % decay), -1 if not measured
    std::vector<float> episodeDirectPa;     // row k: mean in the direct-excitation window
    std::vector<char> eventType;            // row i: '1', '2' or '3'
    std::vector<char> foundBy;  // row i: 1 derivative trigger, 2 deconvolution, 3 both
    int rejectedTriggers = 0;  // events the inverted-event and half-width rules removed
    // The threshold of the deconvolution detector when it ran, for the methods table.
    std::string detectorNote;

    // Sizes every column to kEventRows zeros (count 0).
    void allocate() {
        for (auto* c : {&timeMs, &amplitudePa, &riseTimeMs, &halfWidthMs, &width90Ms, &chargePaMs,
                        &baselinePa, &episodePrePa, &episodeTriggeredPa, &episodePostPa, &width25Ms,
                        &episodeDirectPa}) {
            c->assign(kEventRows, 0.0f);
        }
        eventType.assign(kEventRows, 0);
        foundBy.assign(kEventRows, 0);
        rejectedTriggers = 0;
        detectorNote.clear();
    }
    int count() const { return timeMs.empty() ? 0 : static_cast<int>(timeMs[0]); }
};

}  // namespace mv

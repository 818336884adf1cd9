// Hand-built event tables for the exporter tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "detect/event_table.h"

namespace mv::test {

// One stored event as detection leaves it.
struct Row {
    float timeMs;
    char type;
    float amplitudePa;
    float riseTimeMs = -1.0f;
    float width25Ms = -1.0f;
    float halfWidthMs = -1.0f;
    float width90Ms = -1.0f;
    float chargePaMs = -1.0f;
    float baselinePa = 0.0f;
};

// A full-size table holding `rows` as rows 1..n, with the count in row 0.
inline EventTable makeTable(std::initializer_list<Row> rows) {
    EventTable t;
    t.allocate();
    int i = 0;
    for (const Row& r : rows) {
        ++i;
        t.timeMs[i] = r.timeMs;
        t.eventType[i] = r.type;
        t.amplitudePa[i] = r.amplitudePa;
        t.riseTimeMs[i] = r.riseTimeMs;
        t.width25Ms[i] = r.width25Ms;
        t.halfWidthMs[i] = r.halfWidthMs;
        t.width90Ms[i] = r.width90Ms;
        t.chargePaMs[i] = r.chargePaMs;
        t.baselinePa[i] = r.baselinePa;
    }
    t.timeMs[0] = static_cast<float>(i);
    return t;
}

// The per-event episode and epoch arrays the run driver allocates.
struct EpisodeArrays {
    std::vector<int32_t> episode = std::vector<int32_t>(kEventRows, 0);
    std::vector<int32_t> epoch = std::vector<int32_t>(kEventRows, 0);
};

}  // namespace mv::test

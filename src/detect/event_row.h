// One event as the event table holds it: a row of the run's event store, the one place its
// columns are read or written together.
#pragma once

#include "detect/event_table.h"

namespace mv {

struct EventRow {
    float timeMs = 0.0f;  // trigger time from the start of the recording
    float amplitudePa = 0.0f;
    float riseTimeMs = -1.0f;
    float halfWidthMs = -1.0f;
    float width90Ms = -1.0f;
    float chargePaMs = -1.0f;
    float baselinePa = 0.0f;
    float width25Ms = -1.0f;
    char type = '1';  // '1', '2' or '3'

    bool operator==(const EventRow&) const = default;
};

// Row i (1 .. count) of `table`.
EventRow rowOf(const EventTable& table, int i);

// Writes `row` into row i of an allocated table (the count is left alone).
void putRow(EventTable& table, int i, const EventRow& row);

}  // namespace mv

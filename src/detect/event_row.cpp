/*
 * Copies one event between the table's parallel columns and a single row value, field by field, so
 * the two directions must list the same columns. Subscripts are unchecked: the columns must be
 * allocated and i must lie below kEventRows. foundBy is not carried by the row.
 */
#include "detect/event_row.h"

#include <cstddef>

namespace mv {

EventRow rowOf(const EventTable& table, int i) {
    const auto r = static_cast<std::size_t>(i);
    EventRow row;
    row.timeMs = table.timeMs[r];
    row.amplitudePa = table.amplitudePa[r];
    row.riseTimeMs = table.riseTimeMs[r];
    row.halfWidthMs = table.halfWidthMs[r];
    row.width90Ms = table.width90Ms[r];
    row.chargePaMs = table.chargePaMs[r];
    row.baselinePa = table.baselinePa[r];
    row.width25Ms = table.width25Ms[r];
    row.type = table.eventType[r];
    return row;
}

// Row 0 of timeMs holds the event count, so writing with i = 0 would overwrite it.
void putRow(EventTable& table, int i, const EventRow& row) {
    const auto r = static_cast<std::size_t>(i);
    table.timeMs[r] = row.timeMs;
    table.amplitudePa[r] = row.amplitudePa;
    table.riseTimeMs[r] = row.riseTimeMs;
    table.halfWidthMs[r] = row.halfWidthMs;
    table.width90Ms[r] = row.width90Ms;
    table.chargePaMs[r] = row.chargePaMs;
    table.baselinePa[r] = row.baselinePa;
    table.width25Ms[r] = row.width25Ms;
    table.eventType[r] = row.type;
}

}  // namespace mv

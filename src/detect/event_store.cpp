/*
 * Decides whether a measured event qualifies, appends it to the table, and reads the newest row
 * back for the label. storeEvent does not apply isEligible itself, so that test belongs to the
 * caller. Storing and reading back both check the column sizes first, because the count itself
 * lives in row 0 of timeMs.
 */
#include "detect/event_store.h"

namespace mv {

namespace {

// Every column the event rows use holds its 64,000 rows.
bool hasRows(const EventTable& table) {
    const size_t rows = kEventRows;
    for (const auto* c :
         {&table.timeMs, &table.amplitudePa, &table.riseTimeMs, &table.halfWidthMs,
          &table.width90Ms, &table.chargePaMs, &table.baselinePa, &table.width25Ms}) {
        if (c->size() < rows) return false;
    }
    return table.eventType.size() >= rows;
}

}  // namespace

bool isEligible(const DetectParams& params, int s, const EventWork& ev) {
    // Must come first, since type - 1 indexes exportType below; a rejected event (type 4) ends
    // here.
    if (ev.type < 1 || ev.type > 3) return false;
    if (!isYes(params.exportType[ev.type - 1])) return false;
    // With s = -1 an amplitude of -12 pA counts as 12 and passes a minimum of 10.
    return s * static_cast<double>(ev.amplitude()) >= params.minAmplitudePa;
}

EventRow eventRowOf(const EventWork& ev, float timeMs) {
    EventRow row;
    row.timeMs = timeMs;
    row.amplitudePa = ev.amplitude();
    row.baselinePa = ev.baseline;
    row.riseTimeMs = ev.riseTimeMs;
    row.halfWidthMs = ev.halfWidthMs;
    row.width90Ms = ev.width90Ms;
    row.width25Ms = ev.width25Ms;
    row.chargePaMs = ev.chargePaMs;
    row.type = static_cast<char>('0' + ev.type);
    return row;
}

bool storeEvent(EventTable& table, const EventWork& ev, int frameNumber, int frameSamples,
                float dt) {
    if (!hasRows(table)) return false;
    const int count = table.count();
    if (count < 0 || count >= kMaxStoredEvents) return false;
    const int i = count + 1;
    // A 32-bit real holds whole numbers exactly far beyond 63,999, so the count loses nothing
    // here.
    table.timeMs[0] = static_cast<float>(i);
    // Frame 3 of 1000-sample frames with trigger 250 gives 2 x 1000 + 250 = 2250 samples, or 1125
    // ms at dt = 0.5. Working in double avoids integer overflow in long recordings.
    const double samples =
        static_cast<double>(frameNumber - 1) * frameSamples + static_cast<double>(ev.trigger);
    putRow(table, i, eventRowOf(ev, static_cast<float>(samples * static_cast<double>(dt))));
    // hasRows does not cover foundBy, so a table without that column still stores the event.
    if (table.foundBy.size() > static_cast<std::size_t>(i)) table.foundBy[i] = ev.foundBy;
    return true;
}

LabelMark labelOfLastStored(const EventTable& table, const EventWork& ev, int frameSamples) {
    LabelMark label;
    label.row = hasRows(table) ? table.count() : 0;
    if (hasRows(table) && label.row >= 0 && label.row < kEventRows) {
        const auto r = static_cast<size_t>(label.row);
        label.typeDigit = table.eventType[r];
        label.timeMs = table.timeMs[r];
        label.amplitudePa = table.amplitudePa[r];
        label.riseTimeMs = table.riseTimeMs[r];
        label.halfWidthMs = table.halfWidthMs[r];
        label.width90Ms = table.width90Ms[r];
    }
    label.trigger = ev.trigger;
    label.firstHalf = ev.trigger < frameSamples / 2;
    label.onset = ev.onset;
    label.listIndex = ev.index;
    return label;
}

}  // namespace mv

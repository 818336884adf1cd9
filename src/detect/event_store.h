// Storing an event in the file's EventTable, and reading back the last stored row for the
// live label.
#pragma once

#include "detect/detect_marks.h"
#include "detect/event_row.h"
#include "detect/event_table.h"
#include "detect/event_work.h"
#include "params/detect_params.h"

namespace mv {

// Type 1, 2 or 3, its "Export Type" flag 'Y', and s x amplitude not below minAmplitudePa.
bool isEligible(const DetectParams& params, int s, const EventWork& ev);

// The row of `ev` at `timeMs`, its type digit from ev.type.
EventRow eventRowOf(const EventWork& ev, float timeMs);

// Appends the event as row count + 1 while fewer than 63,999 events are stored (a table whose
// columns are not allocated counts as full): time ((k - 1) x N + p) x dt from the recording's
// start, amplitude, baseline, rise time, widths, charge and the type digit. Returns whether it
// was stored.
bool storeEvent(EventTable& table, const EventWork& ev, int frameNumber, int frameSamples,
                float dt);

// The label's values: row `count` of the table (row 0 when nothing is stored yet).
LabelMark labelOfLastStored(const EventTable& table, const EventWork& ev, int frameSamples);

}  // namespace mv

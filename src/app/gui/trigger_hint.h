// The line the note after a batch adds when its results look like noise rather than events: most
// events of a recording are Type III, or they go the other way than the trigger. It points to
// Suggest Trigger; nothing of the results changes.
#pragma once

#include <string>
#include <vector>

#include "summary/cell_table.h"

namespace mv {

// Recordings with fewer events tell too little to say anything.
inline constexpr int kTriggerHintMinEvents = 10;

// The hint for the batch's `rows` (one per recording), or empty when every analysed recording
// with at least kTriggerHintMinEvents events has at most half of them Type III and a median
// amplitude of the trigger's sign.
std::string triggerHint(const std::vector<CellRow>& rows);

}  // namespace mv

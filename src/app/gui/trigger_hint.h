// The line the note after a batch adds when its results look like noise rather than events: the
// recording's trace shows events going the other way than the trigger looks, or most events of a
// recording are Type III. It points to
// Suggest Trigger; nothing of the results changes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "summary/cell_table.h"

namespace mv {

// Recordings with fewer events tell too little to say anything.
inline constexpr int kTriggerHintMinEvents = 10;

// The hint for the batch's `rows` (one per recording), with `shownSign[i]` the way the events of
// row i's recording go as its trace shows them (-1 inward, +1 outward, 0 unknown or not given).
// Empty when every analysed recording with at least kTriggerHintMinEvents events has a trigger
// of the sign its trace shows (else of its median amplitude) and at most half its events
// Type III. A recording analysed with the trigger Suggest Trigger set for it (`suggested`: the
// recording's path to that trigger) is left out: pointing to the suggestion again would only
// send the user round in a circle.
std::string triggerHint(const std::vector<CellRow>& rows, const std::vector<int>& shownSign = {},
                        const std::map<std::string, double>& suggested = {});

// The way the events of each row's recording go as a bounded sample of its trace shows them, read
// with `params` (0 where the row says too little for a hint, or the trace does not tell). Reads
// only: no result changes.
std::vector<int> shownSigns(const std::vector<CellRow>& rows, const DetectParams& params);

}  // namespace mv

// The scan file of one data file ("d.sca" in place of the data file's extension): the keyword
// header block, then a record per event. Written by the run driver after exportResults when
// "Export Scan" is 'Y' and the frame loop was not cancelled.
#pragma once

#include "detect/event_table.h"
#include "output/result_names.h"
#include "output/scan_records.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"

namespace mv {

// Creates the scan file beside the recording (with `names`, the name the batch's result names
// give it), writes its header (sample interval, scaling, range and unit from the recording,
// export blocks from `params`, "NF=" = the event count) and the records, and puts it in place; a
// cancel during the records leaves a file with fewer records than "NF=" announces, an interrupted
// run (Ctrl-C) no file.
// Failures: "Couldn't open Scan output file" (no file) and "Error writing scan file" (the records
// follow) in `host`'s "Exiting on error" box; a failed write leaves no file. Returns 1 when the
// file was put in place, else 0.
int exportScanFile(const DetectParams& params, const EventTable& table, int count,
                   const Recording& recording, ProgressState& progress, Host& host,
                   ResultNames* names = nullptr);

}  // namespace mv

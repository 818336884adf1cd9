// The event records of a scan file: per event a 512-byte record header with its measurements and
// a window of raw samples of the analysed channel around it (P = N / 10 samples before the event,
// N = 256 x exportBlocks in all).
//
// Cost: one sample buffer of N samples, allocated once per file; one positioned read per record.
#pragma once

#include "detect/event_table.h"
#include "output/output_file.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/recording.h"

namespace mv {

// Appends one record per event row 1 .. count to `file`. Window positions before the start of the
// data hold the first sample of the data, those past its end the last one
// (Recording::readCountWindow: real samples converted back to counts). Updates
// the progress ("Writing Scan record %7ld of %7ld.") when the percentage grows and stops after
// the current record when `lastButton` is Cancel.
void exportScanRecords(const DetectParams& params, const EventTable& table, int count,
                       const Recording& recording, OutputFile& file, ProgressState& progress,
                       Host& host);

}  // namespace mv

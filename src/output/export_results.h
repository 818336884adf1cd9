// The text results of one data file, written after its frame loop has run to the end: the
// episode summary and rasters (episodic recordings with "Output Episode Summary?"), the summary
// statistics and summary text ("Export Summary"), then the event table ("Export ASCII"), in that
// order. The scan file is written afterwards by exportScanFile.
//
// Runs on the batch worker; reads `lastButton` between event table rows. Fills `eventEpisode` and
// `eventEpoch` (episodic recordings). Files replace those of the same names, each only once it
// is complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "detect/event_table.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"

namespace mv {

// Number of event rows the exporters may read: the table's count, kept within its columns and
// `perEventEntries` (the size of the per-event arrays that will be read).
int exportRowCount(const EventTable& table, std::size_t perEventEntries);

// `geometry` is the run's: sweeps, their length and count. The files go into `outputDirectory`
// (empty: where `dataFile` points), or, with `names` (the batch's result names), into
// names->directory under names kept apart from those of the batch's other recordings
// (result_names.h). `eventEpisode` and `eventEpoch` hold an entry per event table row (kEventRows).
// Returns 1 when every file due was written, 0 when any could not be created or written (each
// failure was reported where it happened, through `host`). When a file of the episode stage cannot
// be created, nothing more is written for this data file. An interrupted run (Ctrl-C,
// `interrupted`) starts no further stage and returns 0.
int exportResults(const std::string& outputDirectory, const std::string& dataFile,
                  const EventTable& table, std::span<int32_t> eventEpisode,
                  std::span<int32_t> eventEpoch, const DetectParams& params,
                  const FrameGeometry& geometry, ProgressState& progress, Host& host,
                  ResultNames* names = nullptr);

}  // namespace mv

// The event table: one tab-separated line per stored event under a line of quoted headers, 13
// columns, or 16 for episodic recordings (episode, epoch and time in the episode).
//
// Every computed value (quotient, difference) is rounded to a 32-bit real before it is formatted;
// empty cells mark values that were not measured. Linear in events.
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

// The header line, without its line end: 13 quoted headers, 16 when `episodic`.
std::string eventTableHeader(bool episodic);

// The cells of row `row` (1 .. count) joined by TABs, without a line end. `previousTimeMs` is the
// time of row - 1 (unused for row 1, whose interval cell is empty). With `episodic` the episode,
// epoch and time-in-episode cells follow, from `episode` and `epoch` (0-based as stored) and
// `frameDurationMs`.
std::string eventTableRow(const EventTable& table, int row, int count, float previousTimeMs,
                          bool episodic, int32_t episode, int32_t epoch, float frameDurationMs);

// Writes the event table `file`: the path line, the header line and rows 1 .. count.
// After each row it updates the progress ("Writing summary record %7ld of %7ld.") when the
// percentage grows, and stops when `lastButton` is Cancel, leaving a well-formed shorter table;
// when the run was interrupted (Ctrl-C) it puts no table in place.
// When the file cannot be created the host may offer to try again. Returns false when the table
// could not be created or written (reported through `host`).
bool exportEventTable(const ResultFile& tableFile, const EventTable& table, int count,
                      std::span<const int32_t> eventEpisode, std::span<const int32_t> eventEpoch,
                      const DetectParams& params, const FrameGeometry& geometry,
                      ProgressState& progress, Host& host);

}  // namespace mv

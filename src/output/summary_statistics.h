// The summary statistics of one data file: mean, SD, SE and N of amplitude, rise time, half width
// and 90 % width, for all events and per event type. Written as a tab-separated file (marker
// 'S', no line end after its last row) and as the readable summary text in
// ProgressState::summaryText, which the worker shows when the file is done.
//
// Sums are 32-bit reals, each addition rounded to 32 bits. Linear in events.
#pragma once

#include <string>

#include "detect/event_table.h"
#include "output/result_names.h"
#include "platform/host.h"
#include "platform/progress_state.h"

namespace mv {

// The summary text holds at most this many characters (the rest is cut).
inline constexpr std::size_t kSummaryTextLimit = 3999;

// Builds the summary text (replacing the previous one) and writes the summary file `file`. The text
// is built in full also when the file cannot be created. Returns false when the file could not be
// created or written (both reported through `host`).
bool exportSummaryStatistics(const std::string& dataFile, const ResultFile& file,
                             const EventTable& table, int count, ProgressState& progress,
                             Host& host);

}  // namespace mv

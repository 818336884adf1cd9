// The closing line of a console batch of more than one recording.
#pragma once

#include <string>
#include <vector>

#include "run/batch_worker.h"

namespace mv {

// "N recordings analysed, M failed, K events; results in WHERE": analysed are the recordings
// whose every result file is in place, K counts their events (the rows of their event tables).
// Cancelled recordings, recordings not run (Ctrl-C) and renamed result files are added when
// there are any. WHERE is
// `outputDirectory` when given, else the one folder of all `files`, else "beside each
// recording".
std::string closingLine(const BatchOutcome& outcome, const std::vector<std::string>& files,
                        const std::string& outputDirectory);

}  // namespace mv

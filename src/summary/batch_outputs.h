// The files a batch reads and writes, as the output check keeps them: its recordings and every
// result file each recording's run, review and summaries write under the usual names. An output
// the user names (the cell table, Export Plots, Save Batch Table) is checked against them.
#pragma once

#include <string>
#include <vector>

#include "platform/output_check.h"

namespace mv {

// The summary sheet and average event of `recording`: "NAME_plots.png", "NAME_plots.svg",
// "NAME_average.tsv" beside its event table in `directory` (empty: beside the recording).
std::string summaryBaseOf(const std::string& directory, const std::string& recording);

// `files` as input recordings, and each one's usual result files in `directory`; with
// `summaries` also its summary sheet and average event.
KeptFiles keptFilesOfBatch(const std::vector<std::string>& files, const std::string& directory,
                           bool summaries = true);

// Adds the result files one recording was given (a batch's FileOutcome::resultFiles).
void keepResults(KeptFiles& kept, const std::vector<std::string>& resultFiles);

}  // namespace mv

// The rows of the batch table as a batch goes: the events of each file taken when its analysis
// ends, its row (with the average event) made after the file, a row with the reason for a file
// that failed or was cancelled, and rows for the files a stopped batch did not reach. Both
// programs collect their batch's rows with it.
//
// Threads: fileAnalysed's hook and afterFile run on the batch worker; rows() is read by another
// thread only after the worker has been joined.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/batch_worker.h"
#include "run/run_context.h"
#include "summary/average_summary.h"
#include "summary/cell_table.h"
#include "summary/recording_events.h"

namespace mv {

class BatchCells {
  public:
    // Told of each analysed file with its events and average event; may change the row (a
    // console whose pictures could not be written says so there).
    using Analysed =
        std::function<void(const RecordingEvents&, const AverageSummary&, CellRow& row)>;

    // The run's hook: keeps the events of the file just analysed and their average event, read
    // through the run's recording while it is open.
    FileAnalysed fileAnalysed();
    // After each file: its row. `reason` says why a file that failed did so (empty: unknown).
    const CellRow& afterFile(const FileOutcome& file, const std::string& reason,
                             const Analysed& analysed = {});
    // After the batch: a row for every file of `files` the batch did not reach; false when
    // there was none to add.
    bool finish(const std::vector<std::string>& files);

    const std::vector<CellRow>& rows() const { return rows_; }

  private:
    struct Pending {
        RecordingEvents events;
        AverageSummary average;
    };
    std::optional<Pending> pending_;
    std::vector<CellRow> rows_;
};

// Writes cellTableText(rows) to `path` under a temporary name, renamed into place when
// complete. False, with `reason` set when given, when it could not be written.
bool writeCellTable(const std::string& path, const std::vector<CellRow>& rows,
                    std::string* reason = nullptr);

}  // namespace mv

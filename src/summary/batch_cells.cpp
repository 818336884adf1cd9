/*
 * Builds the rows of a batch one file at a time through a single pending slot. The hook from
 * fileAnalysed fills the slot while the recording is open; afterFile turns it into a row and
 * empties it. finish then pads the list for the files not reached. Rows match the file list by
 * position, so afterFile has to run once per file, in list order.
 */
#include "summary/batch_cells.h"

#include <new>
#include <utility>

#include "platform/atomic_file.h"

namespace mv {

// The hook captures `this`, so the object must outlive it and must not move.
FileAnalysed BatchCells::fileAnalysed() {
    return [this](const Recording& recording, const EventTable& table, const DetectParams& params,
                  const FrameGeometry& geometry, int frames) {
        Pending p{recordingEventsOf(recording, table, params, geometry, frames), {}};
        try {
            p.average = averageOfRecording(p.events, recording);
        } catch (const std::bad_alloc&) {
            // The results are written by now: only the average is missing.
            p.average.verdict = "no average: not enough memory for the events' stretches";
        }
        pending_ = std::move(p);
    };
}

// The returned reference points into rows_ and holds until the next row is added.
const CellRow& BatchCells::afterFile(const FileOutcome& file, const std::string& reason,
                                     const Analysed& analysed) {
    CellRow row;
    if (file.result == 0) {
        // The conditional needs its parentheses: + binds tighter than ?:.
        row = failedCellRow(file.path, "failed: " + (reason.empty() ? "not analysed" : reason));
    } else if (file.report.cancelled || !pending_ || pending_->events.recording != file.path) {
        // The path comparison keeps a slot filled for another recording from becoming this file's
        // row.
        row = failedCellRow(file.path, "cancelled");
    } else {
        row = cellRowOf(pending_->events, pending_->average);
        if (file.report.outputFailed) row.status = "ok; a result file could not be written";
        // Called before the row is stored, so that its changes to the row reach the table.
        if (analysed) analysed(pending_->events, pending_->average, row);
    }
    pending_.reset();
    rows_.push_back(std::move(row));
    return rows_.back();
}

bool BatchCells::finish(const std::vector<std::string>& files) {
    if (rows_.size() >= files.size()) return false;
    // With five files and three rows, files[3] and files[4] are added.
    for (size_t i = rows_.size(); i < files.size(); ++i) {
        rows_.push_back(failedCellRow(files[i], "not analysed: the batch was interrupted"));
    }
    return true;
}

bool writeCellTable(const std::string& path, const std::vector<CellRow>& rows,
                    std::string* reason) {
    return writeWholeFile(path, cellTableText(rows), reason);
}

}  // namespace mv

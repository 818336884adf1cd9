// The console's summaries of a batch: with --plots each recording's summary sheet
// (NAME_plots.png, and NAME_plots.svg with --plots-format svg) and its average event
// (NAME_average.tsv) beside its results; with --cells FILE.tsv one row per recording, the table
// re-written after every file, so a cancelled batch keeps the rows of the files done.
//
// Created on the main thread (the Qt application object behind the canvas); fileAnalysed and
// afterFile run on the batch worker, finish on the main thread after the batch has been joined.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/output_check.h"
#include "run/batch_worker.h"
#include "run/run_context.h"
#include "summary/batch_cells.h"
#include "summary/recording_events.h"

namespace mv {

struct RasterCanvas;

struct SummaryOptions {
    bool plots = false;
    std::string plotsFormat = "png";  // "png" or "svg" (SVG besides the PNG)
    double binSeconds = 10.0;         // of the frequency over time
    std::string cellsFile;
    bool requested() const { return plots || !cellsFile.empty(); }
};

void addSummaryOptions(CLI::App& app, SummaryOptions& options);

// Whether this build can write SVG (Qt's SVG generator was found).
bool svgAvailable();

class BatchSummaries {
  public:
    // `files`: the batch's recordings, whose files and results (batch_outputs.h) no summary may
    // replace; each file's results as given are added.
    BatchSummaries(const SummaryOptions& options, std::string outputDirectory,
                   const std::vector<std::string>& files = {});
    ~BatchSummaries();
    BatchSummaries(const BatchSummaries&) = delete;
    BatchSummaries& operator=(const BatchSummaries&) = delete;

    // The run's hook: keeps the events of the file just analysed.
    FileAnalysed fileAnalysed();
    // After each file: its row, its pictures, the table re-written. `reason` says why a file
    // that failed did so (empty: unknown).
    void afterFile(const FileOutcome& file, const std::string& reason);
    // After the batch: a row for every file the batch did not reach, the table written once more.
    void finish(const std::vector<std::string>& files);
    // Pictures and tables that could not be written (each said on standard error).
    int failed() const { return failed_; }

  private:
    void writePictures(const RecordingEvents& events, const AverageSummary& average);
    void writeTable();
    std::string resultBase(const std::string& recording);
    // False, with the line on standard error, when `path` may not be written.
    bool mayWrite(const std::string& path, const std::string& recording, const KeptFiles& kept);

    SummaryOptions options_;
    std::string outputDirectory_;
    std::unique_ptr<RasterCanvas> canvas_;
    BatchCells cells_;
    std::set<std::string> bases_;  // result bases used in this batch
    KeptFiles kept_;               // for the cell table: also every recording's sheet and average
    KeptFiles sheetsKept_;         // for the sheets and averages: without their own names
    int failed_ = 0;
};

}  // namespace mv

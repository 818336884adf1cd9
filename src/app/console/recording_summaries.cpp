/*
 * Writes the picture, average and table files of a batch and counts the writes that failed.
 * fileAnalysed gives the run a hook into cells_; afterFile then adds the file's results to both
 * kept sets, passes cells_ a callback that draws the pictures, and writes the table from the rows
 * so far. Output paths go through mayWrite before they are written, so that a summary does not
 * replace a kept file. The members have no lock: the worker's calls must have ended before another
 * thread uses finish or failed().
 */
#include "app/console/recording_summaries.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/c_number.h"
#include "base/path_names.h"
#include "output/result_names.h"
#include "platform/atomic_file.h"
#include "platform/host.h"
#include "platform/qt/raster_canvas.h"
#ifdef MORVELAN_HAVE_SVG
#include "platform/qt/svg/svg_canvas.h"
#endif
#include "summary/average_summary.h"
#include "summary/average_table.h"
#include "summary/batch_outputs.h"
#include "summary/summary_data.h"
#include "summary/summary_sheet.h"

namespace mv {

// CLI11 keeps references to the fields of `options` and fills them while parsing, so the struct
// must outlive the parse. capture_default_str reads the values the fields hold now, so the
// defaults shown in the help come from SummaryOptions.
void addSummaryOptions(CLI::App& app, SummaryOptions& options) {
    app.add_flag("--plots", options.plots,
                 "Write each recording's summary plots as NAME_plots.png and its average event "
                 "as NAME_average.tsv beside the results");
    app.add_option("--plots-format", options.plotsFormat,
                   "png, or svg for an SVG copy of the plots as well")
        ->check(CLI::IsMember({"png", "svg"}))
        ->capture_default_str();
    // Both ends of the range are accepted. A validator accepts by returning an empty string and
    // refuses by returning the message.
    app.add_option("--plots-bin", options.binSeconds,
                   "--plots: length of the bins of the event frequency over time")
        ->check(CLI::Range(0.001, 1e6))
        ->check(CLI::Validator(
            [](std::string& text) {
                // A range lets "nan" through: every comparison with it is false.
                return std::isfinite(readDouble(text.c_str())) ? std::string()
                                                               : "Value " + text + " not a number";
            },
            "", "finite"))
        ->capture_default_str()
        ->type_name("SECONDS");
    app.add_option("--cells", options.cellsFile,
                   "Write one row per recording of the batch (counts, rate, medians, the average "
                   "event's time constants) to FILE.tsv, re-written after each file")
        ->type_name("FILE.tsv");
}

// outputDirectory_ is declared before the kept sets, so it is built when they read it; the
// parameter has been moved from by then. Two sets are needed because kept_ also holds the sheet
// and average names: checked against it, a sheet would be refused for its own name.
BatchSummaries::BatchSummaries(const SummaryOptions& options, std::string outputDirectory,
                               const std::vector<std::string>& files)
    : options_(options),
      outputDirectory_(std::move(outputDirectory)),
      kept_(keptFilesOfBatch(files, outputDirectory_)),
      sheetsKept_(keptFilesOfBatch(files, outputDirectory_, false)) {
    if (options_.plots) canvas_ = std::make_unique<RasterCanvas>(kSheetWidth, kSheetHeight);
}

// Defined here because destroying the unique_ptr needs the complete RasterCanvas, which the header
// only declares.
BatchSummaries::~BatchSummaries() = default;

FileAnalysed BatchSummaries::fileAnalysed() {
    return cells_.fileAnalysed();
}

// An empty refusal means the path may be written. A refusal adds to failed_ just as a failed write
// does. The table passes an empty `recording`, which drops the prefix from the message.
bool BatchSummaries::mayWrite(const std::string& path, const std::string& recording,
                              const KeptFiles& kept) {
    const std::string refusal = outputRefusal(path, kept);
    if (refusal.empty()) return true;
    const std::string prefix = recording.empty() ? "" : recording + ": ";
    std::fprintf(stderr, "morvelan: %s%s\n", prefix.c_str(), cannotWrite(path, refusal).c_str());
    ++failed_;
    return false;
}

std::string BatchSummaries::resultBase(const std::string& recording) {
    const std::string base = summaryBaseOf(outputDirectory_, recording);
    // Two recordings of one name (from different folders into one --outdir) keep apart.
    std::string unique = base;
    // With "out/a" taken, the next recording of that base gets "out/a_2" and the one after it
    // "out/a_3".
    for (int k = 2; bases_.count(unique); ++k) unique = base + "_" + std::to_string(k);
    bases_.insert(unique);
    return unique;
}

void BatchSummaries::writePictures(const RecordingEvents& events, const AverageSummary& average) {
    if (!options_.plots) return;
    const std::string base = resultBase(events.recording);
    const std::string png = base + "_plots.png", tsv = base + "_average.tsv";
    const SummaryData data = summaryDataOf(events, average, options_.binSeconds);
    drawSummarySheetOn(*canvas_, data, kSheetWidth, kSheetHeight);
    // Each path written, with the reason it failed (empty when it did not).
    std::vector<std::pair<std::string, std::string>> written;
    // An empty string stands for success in `written`, so a failure that gives no reason gets a
    // fixed text; otherwise it would pass unreported.
    const auto outcome = [](bool ok, std::string reason) {
        return ok ? std::string() : reason.empty() ? "the file could not be written" : reason;
    };
    if (mayWrite(png, events.recording, sheetsKept_)) {
        std::string reason;
        const bool ok = canvas_->writePng(png, &reason);
        written.emplace_back(png, outcome(ok, reason));
    }
    if (mayWrite(tsv, events.recording, sheetsKept_)) {
        std::string reason;
        const bool ok = writeWholeFile(tsv, averageTableText(average), &reason);
        written.emplace_back(tsv, outcome(ok, reason));
    }
#ifdef MORVELAN_HAVE_SVG
    // The sheet is drawn a second time from the same data, beside the PNG. finish() gives only
    // success or failure here, hence the empty reason.
    if (options_.plotsFormat == "svg") {
        const std::string svg = base + "_plots.svg";
        if (mayWrite(svg, events.recording, sheetsKept_)) {
            SvgCanvas canvas(svg, kSheetWidth, kSheetHeight, data.name + " summary");
            drawSummarySheetOn(canvas, data, kSheetWidth, kSheetHeight);
            written.emplace_back(svg, outcome(canvas.finish(), ""));
        }
    }
#endif
    for (const auto& [path, reason] : written) {
        if (reason.empty()) continue;
        std::fprintf(stderr, "morvelan: %s: %s\n", events.recording.c_str(),
                     cannotWrite(path, reason).c_str());
        ++failed_;
    }
}

// The results must join both sets first: the pictures are checked against sheetsKept_ and the
// table against kept_, and neither may land on a file this recording has just produced.
void BatchSummaries::afterFile(const FileOutcome& file, const std::string& reason) {
    keepResults(kept_, file.resultFiles);
    keepResults(sheetsKept_, file.resultFiles);
    cells_.afterFile(file, reason,
                     [this](const RecordingEvents& events, const AverageSummary& average,
                            CellRow&) { writePictures(events, average); });
    writeTable();
}

void BatchSummaries::finish(const std::vector<std::string>& files) {
    if (cells_.finish(files)) writeTable();
}

void BatchSummaries::writeTable() {
    // The empty name is tested first, so a batch without --cells neither prints a refusal nor
    // counts one. The path is checked again at each write, so failed_ counts attempts: a table
    // refused after each of three files adds three.
    if (options_.cellsFile.empty() || !mayWrite(options_.cellsFile, "", kept_)) return;
    std::string reason;
    if (writeCellTable(options_.cellsFile, cells_.rows(), &reason)) return;
    std::fprintf(stderr, "morvelan: %s\n", cannotWrite(options_.cellsFile, reason).c_str());
    ++failed_;
}

bool svgAvailable() {
#ifdef MORVELAN_HAVE_SVG
    return true;
#else
    return false;
#endif
}

}  // namespace mv

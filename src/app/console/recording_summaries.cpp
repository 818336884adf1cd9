#include "app/console/recording_summaries.h"

#include <cstdio>
#include <utility>
#include <vector>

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
#include "summary/summary_data.h"
#include "summary/summary_sheet.h"

namespace mv {

void addSummaryOptions(CLI::App& app, SummaryOptions& options) {
    app.add_flag("--plots", options.plots,
                 "Write each recording's summary plots as NAME_plots.png and its average event "
                 "as NAME_average.tsv beside the results");
    app.add_option("--plots-format", options.plotsFormat,
                   "png, or svg for an SVG copy of the plots as well")
        ->check(CLI::IsMember({"png", "svg"}))
        ->capture_default_str();
    app.add_option("--plots-bin", options.binSeconds,
                   "--plots: length of the bins of the event frequency over time")
        ->check(CLI::Range(0.001, 1e6))
        ->capture_default_str()
        ->type_name("SECONDS");
    app.add_option("--cells", options.cellsFile,
                   "Write one row per recording of the batch (counts, rate, medians, the average "
                   "event's time constants) to FILE.tsv, re-written after each file")
        ->type_name("FILE.tsv");
}

BatchSummaries::BatchSummaries(const SummaryOptions& options, std::string outputDirectory,
                               Host& host)
    : options_(options), outputDirectory_(std::move(outputDirectory)), cells_(host) {
    if (options_.plots) canvas_ = std::make_unique<RasterCanvas>(kSheetWidth, kSheetHeight);
}

BatchSummaries::~BatchSummaries() = default;

FileAnalysed BatchSummaries::fileAnalysed() {
    return cells_.fileAnalysed();
}

std::string BatchSummaries::resultBase(const std::string& recording) {
    std::string base = usualResultFile(outputDirectory_, recording, ResultKind::eventTable).path;
    const auto dot = base.rfind('.');
    if (dot != std::string::npos && dot >= fileNameStart(base)) base.resize(dot);
    // Two recordings of one name (from different folders into one --outdir) keep apart.
    std::string unique = base;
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
    std::vector<std::pair<std::string, bool>> written{
        {png, canvas_->writePng(png)}, {tsv, writeWholeFile(tsv, averageTableText(average))}};
#ifdef MORVELAN_HAVE_SVG
    if (options_.plotsFormat == "svg") {
        const std::string svg = base + "_plots.svg";
        SvgCanvas canvas(svg, kSheetWidth, kSheetHeight, data.name + " summary");
        drawSummarySheetOn(canvas, data, kSheetWidth, kSheetHeight);
        written.emplace_back(svg, canvas.finish());
    }
#endif
    for (const auto& [path, ok] : written) {
        if (ok) continue;
        std::fprintf(stderr, "morvelan: %s: cannot write %s\n", events.recording.c_str(),
                     path.c_str());
        ++failed_;
    }
}

void BatchSummaries::afterFile(const FileOutcome& file, const std::string& reason) {
    cells_.afterFile(file, reason,
                     [this](const RecordingEvents& events, const AverageSummary& average,
                            CellRow&) { writePictures(events, average); });
    writeTable();
}

void BatchSummaries::finish(const std::vector<std::string>& files) {
    if (cells_.finish(files)) writeTable();
}

void BatchSummaries::writeTable() {
    if (options_.cellsFile.empty()) return;
    if (writeCellTable(options_.cellsFile, cells_.rows())) return;
    std::fprintf(stderr, "morvelan: cannot write %s\n", options_.cellsFile.c_str());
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

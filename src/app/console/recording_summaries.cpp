#include "app/console/recording_summaries.h"

#include <cstdio>
#include <filesystem>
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
#include "plot/plot_context.h"
#include "summary/average_summary.h"
#include "summary/average_table.h"
#include "summary/summary_data.h"
#include "summary/summary_sheet.h"

namespace mv {

namespace {

// Writes `text` to `path` under a temporary name, renamed into place when complete.
bool writeWhole(const std::string& path, const std::string& text) {
    std::optional<OutputFile> file = createOutputFile(path);
    if (!file) return false;
    writeBytes(*file, text.data(), text.size());
    return commitOutputFile(*file);
}

bool savePicture(const RasterCanvas& canvas, const std::string& path) {
    const std::string temp = path + ".part";
    if (!canvas.savePng(temp)) return false;
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// The sheet as SVG, written under a temporary name and renamed into place.
bool saveSvg(const SummaryData& data, const std::string& path) {
#ifdef MORVELAN_HAVE_SVG
    const std::string temp = path + ".part";
    bool ok = false;
    {
        SvgCanvas canvas(temp, kSheetWidth, kSheetHeight, data.name + " summary");
        PlotContext plot;
        setClientSize(plot, kSheetWidth, kSheetHeight);
        attachCanvas(plot, &canvas);
        drawSummarySheet(plot, data);
        attachCanvas(plot, nullptr);
        ok = canvas.finish();
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) std::filesystem::remove(temp, ec);
    return ok && !ec;
#else
    (void)data;
    (void)path;
    return false;
#endif
}

}  // namespace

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
    : options_(options), outputDirectory_(std::move(outputDirectory)), host_(host) {
    if (options_.plots) canvas_ = std::make_unique<RasterCanvas>(kSheetWidth, kSheetHeight);
}

BatchSummaries::~BatchSummaries() = default;

FileAnalysed BatchSummaries::fileAnalysed() {
    return [this](const std::string& path, const EventTable& table, const DetectParams& params,
                  const FrameGeometry& geometry, int frames) {
        pending_ = recordingEventsOf(path, table, params, geometry, frames, host_);
    };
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

void BatchSummaries::writeRecording(const RecordingEvents& events, CellRow& row) {
    const AverageSummary average = averageOfRecording(events);
    row = cellRowOf(events, average);
    if (!options_.plots) return;
    const std::string base = resultBase(events.recording);
    const std::string png = base + "_plots.png", tsv = base + "_average.tsv";
    const SummaryData data = summaryDataOf(events, average, options_.binSeconds);
    PlotContext plot;
    setClientSize(plot, kSheetWidth, kSheetHeight);
    attachCanvas(plot, canvas_.get());
    drawSummarySheet(plot, data);
    attachCanvas(plot, nullptr);
    std::vector<std::pair<std::string, bool>> written{
        {png, savePicture(*canvas_, png)}, {tsv, writeWhole(tsv, averageTableText(average))}};
    if (options_.plotsFormat == "svg" && svgAvailable()) {
        const std::string svg = base + "_plots.svg";
        written.emplace_back(svg, saveSvg(data, svg));
    }
    for (const auto& [path, ok] : written) {
        if (ok) continue;
        std::fprintf(stderr, "morvelan: %s: cannot write %s\n", events.recording.c_str(),
                     path.c_str());
        ++failed_;
    }
}

void BatchSummaries::afterFile(const FileOutcome& file, const std::string& reason) {
    CellRow row;
    if (file.result == 0) {
        row = failedCellRow(file.path, "failed: " + (reason.empty() ? "not analysed" : reason));
    } else if (file.report.cancelled || !pending_ || pending_->recording != file.path) {
        row = failedCellRow(file.path, "cancelled");
    } else {
        writeRecording(*pending_, row);
        if (file.report.outputFailed) row.status = "ok; a result file could not be written";
    }
    pending_.reset();
    rows_.push_back(std::move(row));
    writeTable();
}

void BatchSummaries::finish(const std::vector<std::string>& files) {
    if (rows_.size() >= files.size()) return;
    for (size_t i = rows_.size(); i < files.size(); ++i) {
        rows_.push_back(failedCellRow(files[i], "not analysed: the batch was interrupted"));
    }
    writeTable();
}

void BatchSummaries::writeTable() {
    if (options_.cellsFile.empty()) return;
    if (writeWhole(options_.cellsFile, cellTableText(rows_))) return;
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

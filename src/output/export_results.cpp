/*
 * Runs the text exports of one recording in a fixed order and merges their outcomes into one
 * result. File names are claimed up front, then the episode stage, the summary statistics, the
 * event table and the method table follow. The episode stage also fills the per-event arrays that
 * the event table reads, so when it is not due classifyEpochs fills them instead. An interrupt is
 * checked between stages.
 */
#include "output/export_results.h"

#include <algorithm>

#include "output/episode_summary.h"
#include "output/epoch_classification.h"
#include "output/event_table_export.h"
#include "output/method_table.h"
#include "output/summary_statistics.h"

namespace mv {

// Rows are numbered from 1 and entry 0 is unused, so the highest row is one below the shortest
// column's size: 101 entries allow 100 events.
int exportRowCount(const EventTable& table, std::size_t perEventEntries) {
    const std::size_t rows = std::min(
        {table.timeMs.size(), table.amplitudePa.size(), table.riseTimeMs.size(),
         table.halfWidthMs.size(), table.width90Ms.size(), table.chargePaMs.size(),
         table.baselinePa.size(), table.width25Ms.size(), table.eventType.size(), perEventEntries});
    // An empty column has to leave here, because the clamp below would otherwise get an upper
    // bound of -1, under its lower bound of 0.
    if (rows == 0) return 0;
    return std::clamp(table.count(), 0, static_cast<int>(rows) - 1);
}

int exportResults(const std::string& outputDirectory, const std::string& dataFile,
                  const EventTable& table, std::span<int32_t> eventEpisode,
                  std::span<int32_t> eventEpoch, const DetectParams& params,
                  const FrameGeometry& geometry, ProgressState& progress, Host& host,
                  ResultNames* names) {
    progress.phaseText = "Exporting Ascii File";
    ResultNames own{outputDirectory, {}, 0};
    // Without the batch's names a local set is used, which keeps names apart within this one call
    // but knows nothing of other recordings.
    ResultNames& batch = names ? *names : own;
    const bool episodic = geometry.episodicFrames;
    const bool episodeStage = episodic && isYes(params.episodeSummary);
    // The event table claims its name first: it keeps it when another result of this recording
    // would have the same name.
    ResultFile tableFile;
    ResultFile summaryFile;
    EpisodeFiles episodeFiles;
    if (isYes(params.exportAscii)) {
        tableFile = claimResultFile(batch, dataFile, ResultKind::eventTable, host);
    }
    if (isYes(params.exportSummary)) {
        summaryFile = claimResultFile(batch, dataFile, ResultKind::summary, host);
    }
    if (episodeStage) {
        episodeFiles.summary = claimResultFile(batch, dataFile, ResultKind::episodeSummary, host);
        if (isYes(params.rasterFile)) {
            episodeFiles.raster = claimResultFile(batch, dataFile, ResultKind::raster, host);
        }
        if (isYes(params.rasterWithEpisodes)) {
            episodeFiles.rasterEpisodes =
                claimResultFile(batch, dataFile, ResultKind::rasterEpisodes, host);
        }
    }
    // The per-event arrays are only read for episodic recordings.
    const int count = exportRowCount(
        table, episodic ? std::min(eventEpisode.size(), eventEpoch.size()) : table.timeMs.size());
    bool ok = true;

    bool classified = false;
    if (episodeStage) {
        switch (exportEpisodeSummary(episodeFiles, table, eventEpisode, eventEpoch, params,
                                     geometry, host)) {
            case EpisodeStageResult::notCreated:
                return 0;
            case EpisodeStageResult::writeFailed:
                ok = false;
                break;
            case EpisodeStageResult::written:
                break;
        }
        // True after a failed write as well: the episode loop runs through all sweeps whatever
        // happens to its files, so the arrays are filled.
        classified = true;
    }
    // An interrupted run (Ctrl-C) writes nothing more; the stage it stopped in dropped its file.
    if (progress.interrupted.load()) return 0;
    if (isYes(params.exportSummary)) {
        // The stage is called before `&& ok`, so an earlier failure does not skip it but still
        // makes the result 0.
        ok = exportSummaryStatistics(dataFile, summaryFile, table, count, progress, host) && ok;
    }
    if (progress.interrupted.load()) return 0;
    if (isYes(params.exportAscii)) {
        if (episodic && !classified)
            classifyEpochs(table, params, geometry, eventEpisode, eventEpoch);
        ok = exportEventTable(tableFile, table, count, eventEpisode, eventEpoch, params, geometry,
                              progress, host) &&
             ok;
        // The method table takes its name from the event table's, so it is written just when that
        // one is due, and for detectors that use deconvolution or a template fit.
        if ((usesDeconvolution(params.detector) || usesTemplateFit(params.detector)) &&
            !progress.interrupted.load()) {
            ok = exportMethodTable(tableFile, table, count, host) && ok;
        }
    }
    return ok ? 1 : 0;
}

}  // namespace mv

#include "output/export_results.h"

#include <algorithm>

#include "output/episode_summary.h"
#include "output/epoch_classification.h"
#include "output/event_table_export.h"
#include "output/output_names.h"
#include "output/summary_statistics.h"

namespace mv {

int exportRowCount(const EventTable& table, std::size_t perEventEntries) {
    const std::size_t rows = std::min(
        {table.timeMs.size(), table.amplitudePa.size(), table.riseTimeMs.size(),
         table.halfWidthMs.size(), table.width90Ms.size(), table.chargePaMs.size(),
         table.baselinePa.size(), table.width25Ms.size(), table.eventType.size(), perEventEntries});
    if (rows == 0) return 0;
    return std::clamp(table.count(), 0, static_cast<int>(rows) - 1);
}

int exportResults(const std::string& outputDirectory, const std::string& dataFile,
                  const EventTable& table, std::span<int32_t> eventEpisode,
                  std::span<int32_t> eventEpoch, const DetectParams& params,
                  ProgressState& progress) {
    progress.phaseText = "Exporting Ascii File";
    std::string tablePath = eventTablePath(dataFile);
    if (!outputDirectory.empty()) {
        tablePath = outputDirectory + "/" + tablePath.substr(fileNameStart(tablePath));
    }
    const bool episodic = params.episodicFrames == 1;
    // The per-event arrays are only read for episodic recordings.
    const int count = exportRowCount(
        table, episodic ? std::min(eventEpisode.size(), eventEpoch.size()) : table.timeMs.size());
    bool ok = true;

    bool classified = false;
    if (episodic && isYes(params.episodeSummary)) {
        switch (exportEpisodeSummary(tablePath, table, eventEpisode, eventEpoch, params)) {
            case EpisodeStageResult::notCreated:
                return 0;
            case EpisodeStageResult::writeFailed:
                ok = false;
                break;
            case EpisodeStageResult::written:
                break;
        }
        classified = true;
    }
    // An interrupted run (Ctrl-C) writes nothing more; the stage it stopped in dropped its file.
    if (progress.interrupted.load()) return 0;
    if (isYes(params.exportSummary)) {
        ok = exportSummaryStatistics(dataFile, tablePath, table, count, progress) && ok;
    }
    if (progress.interrupted.load()) return 0;
    if (isYes(params.exportAscii)) {
        if (episodic && !classified) classifyEpochs(table, params, eventEpisode, eventEpoch);
        ok =
            exportEventTable(tablePath, table, count, eventEpisode, eventEpoch, params, progress) &&
            ok;
    }
    return ok ? 1 : 0;
}

}  // namespace mv

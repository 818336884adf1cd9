/*
 * Gathers the paths a batch reads and writes into one KeptFiles list, tagged as input recording or
 * batch result. The result paths come from the same naming functions for the event table, the
 * review and the summaries, so nothing has to exist on disk yet. keepResults adds the paths a
 * finished file reports, which covers results that did not get their usual name.
 */
#include "summary/batch_outputs.h"

#include "base/path_names.h"
#include "output/result_names.h"
#include "review/review_session.h"

namespace mv {

std::string summaryBaseOf(const std::string& directory, const std::string& recording) {
    std::string base = usualResultFile(directory, recording, ResultKind::eventTable).path;
    // The dot must lie in the file name: in "run.1/cell" the last one belongs to the directory,
    // and cutting there would lose the name.
    const auto dot = base.rfind('.');
    if (dot != std::string::npos && dot >= fileNameStart(base)) base.resize(dot);
    return base;
}

KeptFiles keptFilesOfBatch(const std::vector<std::string>& files, const std::string& directory,
                           bool summaries) {
    KeptFiles kept;
    for (const std::string& file : files) keepFile(kept, file, kInputRecording);
    for (const std::string& file : files) {
        for (ResultKind kind :
             {ResultKind::eventTable, ResultKind::summary, ResultKind::episodeSummary,
              ResultKind::raster, ResultKind::rasterEpisodes, ResultKind::scan}) {
            keepFile(kept, usualResultFile(directory, file, kind).path, kBatchResult);
        }
        const ReviewPaths review = reviewPaths(file, directory);
        for (const std::string* path :
             {&review.detectedTable, &review.decisions, &review.paramCopy, &review.methods}) {
            keepFile(kept, *path, kBatchResult);
        }
        if (!summaries) continue;
        const std::string base = summaryBaseOf(directory, file);
        // These endings are appended to the base without its extension; a summary file with a new
        // ending has to be added here to be kept.
        for (const char* ending : {"_plots.png", "_plots.svg", "_average.tsv"}) {
            keepFile(kept, base + ending, kBatchResult);
        }
    }
    return kept;
}

void keepResults(KeptFiles& kept, const std::vector<std::string>& resultFiles) {
    for (const std::string& path : resultFiles) keepFile(kept, path, kBatchResult);
}

}  // namespace mv

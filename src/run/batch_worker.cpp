#include "run/batch_worker.h"

#include <optional>

#include "base/path_names.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"

namespace mv {

int runBatch(const BatchSelection& selection, DetectParams& params, const RunContext& ctx,
             BatchOutcome* outcome, const AfterFile& afterFile) {
    BatchOutcome local;
    BatchOutcome& out = outcome ? *outcome : local;
    ProgressState& progress = ctx.progress;
    DetectionState detection;
    int result = 1;
    out.resultNames = ResultNames{selection.outputDirectory, {}, 0};
    for (const std::string& path : selection.files) {
        if (progress.interrupted.load()) {
            out.interrupted = true;
            break;
        }
        updateTitle(ctx.host, afterLastSeparator(path));
        if (!selection.singleFile) {
            params.fileInfoLoaded = 0;
            params.autoScaleMode = 'T';
        }
        // Opened once for the file: examined first (frame length and list from the header)
        // unless that was done when it was chosen.
        std::optional<Recording> recording =
            params.fileInfoLoaded ? openRecording(path, ctx.host, "Error opening file\n")
                                  : examineRecording(params, path, ctx.host);
        // Cleared once, before the user can press anything for this file: a press from here on
        // is kept. An interrupted batch keeps its Cancel.
        if (!progress.interrupted.load()) progress.lastButton.store(ControlButton::none);
        progress.wakeEvent.reset();
        progress.summaryText.clear();
        ctx.host.showControlWindow(true);

        FileOutcome file;
        file.path = path;
        file.result =
            recording ? RunFile(params, *recording, ctx, detection, &file.report, &out.resultNames)
                      : 0;
        recording.reset();
        result = file.result;
        file.detection = detection;
        ctx.host.showControlWindow(false);

        const bool done = file.result != 0 && !file.report.cancelled && !file.report.outputFailed;
        if (file.result == 0) {
            ++out.failed;
            ctx.host.showFileProblem(
                "Error", "Error in Morvelan",
                {FileProblem::Kind::notAnalysed, path, "could not be analysed"});
        } else {
            // "Done" only when every result file is in place.
            if (file.report.cancelled) {
                ++out.cancelled;
            } else if (file.report.outputFailed) {
                ++out.failed;
            } else {
                updateTitle(ctx.host, afterLastSeparator(path) + "->Done");
            }
        }
        // The summary of this file only: a file that failed or was cancelled made none.
        if (selection.statusBox && done) ctx.host.showMessage("Quillon", progress.summaryText);
        out.files.push_back(file);
        if (afterFile) afterFile(out.files.back());
        if (selection.singleFile) break;
    }
    if (progress.interrupted.load() && out.files.size() < selection.files.size()) {
        out.interrupted = true;
    }
    out.result = result;
    return result;
}

}  // namespace mv

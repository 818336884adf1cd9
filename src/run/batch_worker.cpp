#include "run/batch_worker.h"

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "run/batch_prefetch.h"
#include "run/frame_pipeline.h"

namespace mv {

namespace {

// The file's recording, opened once: examined first (frame length and list from the header)
// unless that was done when it was chosen. One opened ahead is examined here, as it would be
// when opened now.
std::unique_ptr<Recording> openForRun(RunState& run, const std::string& path, Host& host,
                                      NextRecording& next, std::optional<FramePreparer>& preparer) {
    DetectParams& params = run.params;
    std::unique_ptr<Recording> ahead = preparer ? next.take(path) : nullptr;
    if (ahead && !params.fileInfoLoaded) {
        FrameGeometry geometry;
        if (frameGeometryFor(*ahead, params, geometry, host, "Error opening file in GetInfo\n")) {
            adoptFrameGeometry(params, geometry);
            return ahead;
        }
        preparer->forget(ahead.get());
        return nullptr;
    }
    if (ahead) return ahead;
    std::optional<Recording> opened = params.fileInfoLoaded
                                          ? openRecording(path, host, "Error opening file\n", {params.series})
                                          : examineRecording(params, path, host);
    return opened ? std::make_unique<Recording>(std::move(*opened)) : nullptr;
}

}  // namespace

int batchThreads(int requested) {
    if (requested >= 1) return requested >= 2 ? 2 : 1;
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

int runBatch(const BatchSelection& selection, DetectParams& params, const RunContext& context,
             BatchOutcome* outcome, const AfterFile& afterFile) {
    BatchOutcome local;
    BatchOutcome& out = outcome ? *outcome : local;
    const int result = runBatch(selection, std::as_const(params), context, &out, afterFile);
    out.decisions.writeBackTo(params);
    return result;
}

int runBatch(const BatchSelection& selection, const DetectParams& params, const RunContext& ctx,
             BatchOutcome* outcome, const AfterFile& afterFile) {
    BatchOutcome local;
    BatchOutcome& out = outcome ? *outcome : local;
    ProgressState& progress = ctx.progress;
    DetectionState detection;
    // What the runs decide carries from file to file; the record itself is only read.
    RunState decisions = RunState::of(params);
    int result = 1;
    out.resultNames = ResultNames{selection.outputDirectory, {}, 0};
    // The recording opened ahead outlives the preparer, whose thread may be reading it.
    NextRecording next;
    std::optional<FramePreparer> preparer;
    if (selection.threads > 1) preparer.emplace();
    RunContext runContext = ctx;
    runContext.preparer = preparer ? &*preparer : nullptr;
    for (std::size_t k = 0; k < selection.files.size(); ++k) {
        const std::string& path = selection.files[k];
        if (progress.interrupted.load()) {
            out.interrupted = true;
            break;
        }
        ctx.host.showRecording(path, false);
        // This file's run starts from the record with what the runs before it decided.
        RunState run = RunState::of(params);
        decisions.applyTo(run.params);
        run.live = liveSwitchesOf(run.params);
        if (!selection.singleFile) {
            run.params.fileInfoLoaded = 0;
            run.params.autoScaleMode = 'T';
        }
        std::unique_ptr<Recording> recording = openForRun(run, path, ctx.host, next, preparer);
        if (preparer) {
            // When this file's detection starts, the next one is opened and its first frames
            // prepared.
            std::function<void(const DetectParams&)> lookahead;
            if (selection.prefetch && !selection.singleFile && k + 1 < selection.files.size()) {
                lookahead = [&, nextPath = selection.files[k + 1]](const DetectParams& now) {
                    next.open(nextPath, now, *preparer);
                };
            }
            preparer->setLookahead(std::move(lookahead));
        }
        // Cleared once, before the user can press anything for this file: a press from here on
        // is kept. An interrupted batch keeps its Cancel.
        if (!progress.interrupted.load()) progress.lastButton.store(ControlButton::none);
        progress.wakeEvent.reset();
        progress.summaryText.clear();
        ctx.host.showControlWindow(true);

        FileOutcome file;
        file.path = path;
        file.result = recording ? RunFile(run, *recording, runContext, detection, &file.report,
                                          &out.resultNames)
                                : 0;
        decisions = run;
        if (preparer && recording) preparer->forget(recording.get());
        recording.reset();
        result = file.result;
        file.detection = detection;
        for (const auto& [created, owner] : out.resultNames.taken) {
            if (owner.given == path) file.resultFiles.push_back(created);
        }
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
                ctx.host.showRecording(path, true);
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
    out.decisions = decisions;
    return result;
}

}  // namespace mv

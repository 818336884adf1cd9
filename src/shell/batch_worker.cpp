/*
 * Runs the selected files one after another on a single parameter record and gathers what became
 * of each in a BatchOutcome. An interruption is looked for before each file, whereas a cancelled
 * file is only counted and the loop moves on. The result names are shared by all files of the
 * batch.
 */
#include "shell/batch_worker.h"

#include "platform/host.h"
#include "recording/recording_geometry.h"
#include "shell/examine_file.h"

namespace mv {

namespace {

std::string fileTitleOf(const std::string& path) {
    // Either separator counts: "data/a.dat" gives "a.dat", and a path without one is returned
    // whole.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Returns the result of the last file run, or 1 if none ran; earlier failures show only in the
// outcome's counts.
int runBatch(const BatchSelection& selection, DetectParams& params, DialogSpec& dialog,
             ProgressState& progress, PlotContext& plot, DetectMarks& marks, BatchOutcome* outcome,
             const std::function<void(const FileOutcome&)>& afterFile,
             const FrameShown& frameShown) {
    BatchOutcome local;
    BatchOutcome& out = outcome ? *outcome : local;
    int result = 1;
    params.rec.detectionInitialised = 0;
    out.resultNames = ResultNames{selection.outputDirectory, {}, 0};
    for (const std::string& path : selection.files) {
        if (progress.interrupted.load()) {
            out.interrupted = true;
            break;
        }
        updateTitle(fileTitleOf(path));
        // With several files, nothing read or scaled for one recording may carry over to the next;
        // a single file keeps information already loaded.
        if (!selection.singleFile) {
            params.fileInfoLoaded = 0;
            params.autoScaleMode = 'T';
        }
        if (!params.fileInfoLoaded) GetInfo(params, path);
        if (dialog.table && dialog.pages) {
            setFramesRange(dialog.table, tableRowCount(*dialog.pages), params.rec.frameCount);
        }
        host().showControlWindow(true);
        // Drops a wake-up left from the previous file, which would end this file's first wait at
        // once.
        progress.wakeEvent.reset();

        FileOutcome file;
        file.path = path;
        file.result = RunFile(params, path, progress, plot, marks, &file.report, frameShown,
                              &out.resultNames);
        result = file.result;
        host().showControlWindow(false);

        if (file.result == 0) {
            ++out.failed;
            fileErrorBox("Error in Morvelan",
                         {FileProblem::Kind::notAnalysed, path, "could not be analysed"});
        } else {
            // "Done" only when every result file is in place.
            if (file.report.cancelled) {
                ++out.cancelled;
            } else if (file.report.outputFailed) {
                ++out.failed;
            } else {
                updateTitle(fileTitleOf(path) + "->Done");
            }
        }
        if (dialog.statusBoxOn) host().showMessage("Quillon", progress.summaryText);
        // Stored before the hook runs, since the hook is handed the stored element.
        out.files.push_back(file);
        if (afterFile) afterFile(out.files.back());
        if (selection.singleFile) break;
    }
    // Catches an interruption during a file: stopped in the second of three, 2 < 3 marks the batch
    // interrupted; in the third, 3 < 3 does not.
    if (progress.interrupted.load() && out.files.size() < selection.files.size()) {
        out.interrupted = true;
    }
    return result;
}

}  // namespace mv

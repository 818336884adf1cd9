// The main window's batch: Go starts the selection on the worker thread over a copy of the
// program's record; the worker's last word is a call queued for the window thread, which joins
// it and adopts what the run decided and the rows of the batch table.
// While it runs the window reaches the worker only through the batch's button, stop and wait
// calls and the host's queued work.
#include <QMenuBar>
#include <algorithm>

#include "app/gui/main_window.h"
#include "app/gui/results_folder.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "shell/examine_file.h"
#include "summary/batch_outputs.h"

namespace mv {

namespace {

BatchEnd countOutcome(const BatchOutcome& outcome) {
    BatchEnd end;
    for (const FileOutcome& f : outcome.files) {
        if (f.result != 0 && !f.report.cancelled && !f.report.outputFailed) ++end.done;
    }
    end.failed = outcome.failed;
    end.cancelled = outcome.cancelled;
    end.interrupted = outcome.interrupted;
    return end;
}

}  // namespace

std::optional<std::string> MainWindow::writableResultsFolder() {
    std::string folder = commandLineRun_ ? commandLineFolder_ : program_.shell.resultsFolder;
    for (;;) {
        std::string failing, reason;
        for (const std::string& f : resultFolders(selection_.files, folder)) {
            reason = folderWriteProblem(f, !folder.empty());
            if (!reason.empty()) {
                failing = f;
                break;
            }
        }
        if (failing.empty()) return folder;
        const std::string chosen = chooseResultsFolder(this, QString::fromStdString(failing),
                                                       QString::fromStdString(reason));
        if (chosen.empty()) return std::nullopt;
        folder = chosen;
        // The user said where results go: for this command line, or from now on.
        (commandLineRun_ ? commandLineFolder_ : program_.shell.resultsFolder) = chosen;
    }
}

void MainWindow::go() {
    // A single file whose header could not be read has had its box: nothing to run.
    if (running_ || selection_.unreadable) return;
    const std::optional<std::string> folder = writableResultsFolder();
    if (!folder) {
        // A command-line batch that cannot write anywhere has nothing left to do.
        if (commandLineRun_) {
            exitStatus_ = 1;
            post(kCmdExit);
        }
        return;
    }
    setRunning(true);
    showChosen();
    host_->clearProblems();
    ProgressState& progress = program_.progress;
    progress.interrupted.store(false);
    progress.lastButton.store(ControlButton::none);
    // The batch table's rows are made on the worker after each file, so that a stopped batch
    // keeps the rows of the files done.
    cells_ = std::make_unique<BatchCells>();
    problemsSeen_ = 0;
    const RunContext context{*host_, progress, program_.plot, *marks_, {}, cells_->fileAnalysed()};
    BatchSelection selection;
    selection.files = selection_.files;
    selection.singleFile = selection_.singleFile;
    selection.statusBox = program_.dialog.statusBoxOn != 0;
    selection.threads = batchThreads(program_.shell.threads);
    selection.outputDirectory = *folder;
    // A file's failure is said in one box once the file has ended.
    host_->collectFileProblems(true);
    running_ = batch_.start(
        context, program_.params, std::move(selection),
        [this](const FileOutcome& file) {
            const std::vector<FileProblem> all = host_->problems();
            const std::vector<FileProblem> own(
                all.begin() + static_cast<std::ptrdiff_t>(std::min(problemsSeen_, all.size())),
                all.end());
            problemsSeen_ = all.size();
            host_->reportFileProblems();
            cells_->afterFile(file, failureReasonOf(own, file.path));
        },
        // Queued after all the worker's other work (its final title, the control window's
        // hiding). A stopped batch was joined already; a later one is still running.
        [this] {
            queue_.post([this] {
                if (running_ && batch_.waitFor(std::chrono::milliseconds(0))) endOfBatch();
            });
        });
    if (!running_) {
        host_->collectFileProblems(false);
        setRunning(false);
    }
}

void MainWindow::setRunning(bool running) {
    for (int command : {kCmdOpen, kCmdReview, kCmdEdit, kCmdRead, kCmdSave, kCmdPreferences, kCmdGo,
                        kCmdSuggest, kCmdCheck}) {
        action(command)->setEnabled(!running);
    }
    action(kCmdSaveCells)->setEnabled(!running && !batchRows_.empty());
    parametersMenu_->menuAction()->setEnabled(!running);
    menuBar()->update();
}

void MainWindow::stopBatch() {
    host_->abandonWaits();
    batch_.requestStop();
    const BatchResult done = batch_.join();
    host_->collectFileProblems(false);
    if (running_) done.decisions.applyTo(program_.params);
    if (running_) takeBatchRows(done.outcome);
    running_ = false;
}

void MainWindow::takeBatchRows(const BatchOutcome& outcome) {
    if (!cells_) return;
    cells_->finish(selection_.files);
    batchRows_ = cells_->rows();
    batchKept_ = keptFilesOfBatch(selection_.files, outcome.resultNames.directory);
    for (const FileOutcome& file : outcome.files) keepResults(batchKept_, file.resultFiles);
    cells_.reset();
}

void MainWindow::endOfBatch() {
    const BatchResult done = batch_.join();
    running_ = false;
    done.decisions.applyTo(program_.params);
    takeBatchRows(done.outcome);
    setFramesRange(program_.table, tableRowCount(program_.pages), program_.params.lastFrame);
    host_->collectFileProblems(false);
    setRunning(false);
    if (isVisible()) {
        raise();
        activateWindow();
    }
    const BatchEnd end = countOutcome(done.outcome);
    if (batchEnded) batchEnded(end);
    if (!commandLineRun_) noteBatch(done.outcome);
    if (commandLineRun_) {
        exitStatus_ = end.failed > 0 || end.cancelled > 0 || end.interrupted ? 1 : 0;
        post(kCmdExit);
        return;
    }
    DialogLook& dialog = program_.dialogLook;
    if (dialog.goButton && dialog.result == kDialogGo) {
        dialog.result = kDialogOk;
        post(kCmdEdit);
    }
}

bool MainWindow::saveBatchTable(const std::string& path) {
    std::string reason = outputRefusal(path, batchKept_);
    if (reason.empty() && writeCellTable(path, batchRows_, &reason)) return true;
    host_->showMessage("Error", path + ": " + reason);
    return false;
}

void MainWindow::saveBatchTableCommand() {
    if (batchRows_.empty()) return;
    const std::string path =
        chooseCellsFile(this, QString::fromStdString(program_.shell.dataDirectory));
    if (!path.empty()) saveBatchTable(path);
}

}  // namespace mv

// The main window's batch: Go starts the selection on the worker thread over a copy of the
// program's record; the worker's last word is a call queued for the window thread, which joins
// it and adopts what the run decided.
// While it runs the window reaches the worker only through the batch's button, stop and wait
// calls and the host's queued work.
#include <QMenuBar>

#include "app/gui/main_window.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "shell/examine_file.h"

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

void MainWindow::go() {
    if (running_) return;
    setRunning(true);
    updateTitle(*host_, selection_.title);
    host_->clearProblems();
    ProgressState& progress = program_.progress;
    progress.interrupted.store(false);
    progress.lastButton.store(ControlButton::none);
    const RunContext context{*host_, progress, program_.plot, *marks_, {}};
    BatchSelection selection;
    selection.files = selection_.files;
    selection.singleFile = selection_.singleFile;
    selection.statusBox = program_.dialog.statusBoxOn != 0;
    selection.threads = batchThreads(program_.shell.threads);
    // A file's failure is said in one box once the file has ended.
    host_->collectFileProblems(true);
    running_ = batch_.start(
        context, program_.params, std::move(selection),
        [this](const FileOutcome&) { host_->reportFileProblems(); },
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
    parametersMenu_->menuAction()->setEnabled(!running);
    menuBar()->update();
}

void MainWindow::stopBatch() {
    host_->abandonWaits();
    batch_.requestStop();
    const BatchResult done = batch_.join();
    host_->collectFileProblems(false);
    if (running_) done.decisions.applyTo(program_.params);
    running_ = false;
}

void MainWindow::endOfBatch() {
    const BatchResult done = batch_.join();
    running_ = false;
    done.decisions.applyTo(program_.params);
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

}  // namespace mv

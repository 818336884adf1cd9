// The main window's commands that work on the program's record: the two starts, Open, Edit and
// the parameter-file commands.
#include <QTimer>

#include "app/gui/main_window.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "recording/nwb_reader.h"
#include "shell/examine_file.h"

namespace mv {

void MainWindow::startWithoutFiles() {
    if (program_.dialog.mainWindowMode == 'O') {
        show();
    } else {
        post(kCmdOpen);
    }
}

void MainWindow::startFromCommandLine(const std::vector<std::string>& files,
                                      const std::string& resultsFolder) {
    commandLineRun_ = true;
    commandLineFolder_ = resultsFolder;
    selection_ = FileSelection{};
    selection_.files = files;
    selection_.title = files.empty() ? std::string() : files.front();
    showChosen();
    if (!files.empty() && isDataFileName(files.front())) {
        // With the live display on, the run shows each frame (and, in review, waits for the
        // user): the window is there to be seen.
        if (program_.params.sweepDisplay == 'Y') show();
        post(kCmdGo);
        return;
    }
    host_->showMessage("This is not an ABF File!!", files.empty() ? "" : files.front());
    // Nothing runs and no window would ever show: the program ends.
    closing_ = true;
    QTimer::singleShot(0, this, [this] { exitProgram(2); });
}

// The series to analyse in the NWB files chosen: asked of the first that holds several.
std::string MainWindow::nwbSeriesChoice(const std::vector<std::string>& chosen) {
    for (const std::string& path : chosen) {
        std::string reason;
        const std::vector<std::string> series = nwbVoltageClampSeries(path, reason);
        if (series.size() >= 2) return chooseSeries(this, path, series);
        if (!series.empty()) return {};
    }
    return {};
}

void MainWindow::open() {
    ShellState& shell = program_.shell;
    shell.dataDirectory = nearestExistingDirectory(shell.dataDirectory);
    selection_ = FileSelection{};
    const std::vector<std::string> chosen =
        chooseFiles(this, QString::fromStdString(shell.dataDirectory));
    selection_ = selectionFromChoice(chosen, shell.dataDirectory);
    if (!chosen.empty()) {
        program_.params.fileInfoLoaded = 0;
        program_.params.series = nwbSeriesChoice(chosen);
    }
    // Told first, so that a problem with the header is said against this file.
    showChosen();
    if (selection_.singleFile &&
        !examineFile(program_.params, program_.table, tableRowCount(program_.pages),
                     selection_.files.front(), *host_)) {
        // Its box has said why: a run of it would only say so again.
        selection_.unreadable = true;
    }
    if (!selection_.files.empty()) action(kCmdGo)->setEnabled(true);
    if (program_.dialog.mainWindowMode != 'O') post(kCmdEdit);
}

void MainWindow::edit() {
    const GuiDialog dialog = program_.paramDialog();
    const char mode = dialog.settings.mainWindowMode;
    // Cancel ends the program in mode 'H' only where the dialog is its one window; with the main
    // window on screen it closes the dialog, and the work there stays.
    const bool mainShown = isVisible();
    if (mode != 'O') hide();
    if (note_) QTimer::singleShot(0, this, [this] { keepNoteReachable(); });
    const EditOutcome outcome = editDialog(this, dialog);
    dialog.look.result = outcome.result;
    // The frame length or its override changed: the first selected file's geometry again.
    if (outcome.geometryChanged) reexamineSelection();
    if (mode == 'N' || (mode == 'H' && outcome.result == kDialogCancel && !mainShown)) {
        quitSaving();
        return;
    }
    show();
    focusMain();
    if (outcome.result == kDialogGo) post(kCmdGo);
    if (outcome.result == kDialogOpen) post(kCmdOpen);
}

void MainWindow::showChosen() {
    std::string path;
    if (selection_.singleFile) path = selection_.firstEntry;
    if (commandLineRun_ && !selection_.files.empty()) path = selection_.files.front();
    host_->showChosen(path, selection_.title);
}

void MainWindow::reexamineSelection() {
    // With nothing selected there is no file to read.
    if (selection_.firstEntry.empty()) return;
    if (examineRecording(program_.params, selection_.firstEntry, *host_)) {
        setFramesRange(program_.table, tableRowCount(program_.pages), program_.params.lastFrame);
    }
}

void MainWindow::parameterFileCommand(int command) {
    if (command == kCmdRead) {
        // A file read changes the frame settings and brings its own frame list: the open
        // recording's geometry is read again, so that the list covers the recording.
        if (readParamFile(this, program_.paramDialog(), *dialogServices) == 1 &&
            selection_.singleFile && !selection_.unreadable) {
            reexamineSelection();
        }
    } else if (command == kCmdSave) {
        saveParamFile(this, program_.paramDialog(), *dialogServices);
    } else {
        runPreferences(this, program_.paramDialog(), program_.shell, *dialogServices);
    }
    focusMain();
}

}  // namespace mv

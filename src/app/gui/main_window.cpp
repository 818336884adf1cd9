#include "app/gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "app/gui/about_box.h"
#include "app/gui/param_dialog.h"
#include "app/gui/program_icon.h"
#include "params/detect_params.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "plot/plot_context.h"
#include "recording/progress_state.h"
#include "recording/recording_geometry.h"
#include "shell/examine_file.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace mv {

namespace {

struct MenuItem {
    int command;
    const char* text;
    std::vector<QKeySequence> keys;
};

}  // namespace

std::vector<std::string> chooseDataFiles(QWidget* parent, const QString& directory) {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Open"), directory, QStringLiteral("Axon data Files (*.abf *.dat)"));
    std::vector<std::string> out;
    for (const QString& f : chosen) out.push_back(f.toStdString());
    return out;
}

MainWindow::MainWindow()
    : chooseFiles(chooseDataFiles),
      parameterDialog(runParameterDialog),
      exitProgram([](int code) { QCoreApplication::exit(code); }) {
    setObjectName(QStringLiteral("MORVELAN"));
    setWindowIcon(programIcon());
    view_ = new LiveView(gPlot, this);
    setCentralWidget(view_);
    buildMenus();
    resize(700, 500);
    control_ = std::make_unique<ControlWindow>(this, gProgress.fontHeight, gProgress.showPhase,
                                               gProgress.showStatus, gProgress.showCancel);
    control_->pressed = [this](int button) { batch_.press(button); };
    control_->addActions(QMainWindow::actions());
    host_ = std::make_unique<GuiHost>(this, *control_);
    // The client size until the window is first laid out.
    setClientSize(gPlot, 700, 500 - menuBar()->sizeHint().height());
    attachCanvas(gPlot, &view_->canvas());
    action(kCmdGo)->setEnabled(false);
    updateTitle(selection_.title);
}

MainWindow::~MainWindow() {
    host_->abandonWaits();
    if (batch_.running()) batch_.cancel();
    batch_.join();
    attachCanvas(gPlot, nullptr);
}

void MainWindow::buildMenus() {
    const auto add = [this](QMenu* menu, const MenuItem& item) {
        auto* a = new QAction(QString::fromUtf8(item.text), this);
        a->setShortcuts(QList<QKeySequence>(item.keys.begin(), item.keys.end()));
        // The accelerators work wherever the program has the focus (the control window too).
        a->setShortcutContext(Qt::ApplicationShortcut);
        a->setData(item.command);
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        if (menu) menu->addAction(a);
        addAction(a);
        actions_[item.command] = a;
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, {kCmdOpen, "&Open...\tCtrl+O", {QKeySequence(Qt::CTRL | Qt::Key_O)}});
    add(file, {kCmdExit, "E&xit", {}});
    parametersMenu_ = menuBar()->addMenu(QStringLiteral("Para&meters"));
    add(parametersMenu_, {kCmdEdit, "&Edit \tAlt+E", {QKeySequence(Qt::ALT | Qt::Key_E)}});
    parametersMenu_->addSeparator();
    add(parametersMenu_,
        {kCmdRead, "&Read\tAlt+R", {QKeySequence(Qt::ALT | Qt::Key_R), QKeySequence(Qt::Key_F8)}});
    add(parametersMenu_,
        {kCmdSave, "&Save\tAlt+S", {QKeySequence(Qt::ALT | Qt::Key_S), QKeySequence(Qt::Key_F9)}});
    parametersMenu_->addSeparator();
    add(parametersMenu_,
        {kCmdPreferences, "&Preferences\tAlt+P", {QKeySequence(Qt::ALT | Qt::Key_P)}});
    QAction* goAction = add(nullptr, {kCmdGo, "&Go", {QKeySequence(Qt::Key_F10)}});
    menuBar()->addAction(goAction);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, {kCmdHelp, "&Help", {QKeySequence(Qt::Key_F1)}});
    add(help, {kCmdAbout, "About MORVELAN...", {}});
}

QAction* MainWindow::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::post(int command) {
    QTimer::singleShot(0, this, [this, command] { run(command); });
}

void MainWindow::run(int command) {
    if (closing_) return;
    switch (command) {
        case kCmdOpen:
            open();
            break;
        case kCmdExit:
            close();
            break;
        case kCmdHelp:
            showHelp(this, help_);
            break;
        case kCmdAbout:
            showAboutBox(this);
            break;
        case kCmdGo:
            go();
            break;
        case kCmdEdit:
            edit();
            break;
        // Parameter files and preferences come with the parameter dialogs; until then the
        // commands only give the focus back.
        case kCmdRead:
        case kCmdSave:
        case kCmdPreferences:
            focusMain();
            break;
        default:
            break;
    }
}

void MainWindow::focusMain() {
    if (!isVisible()) return;
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void MainWindow::startWithoutFiles() {
    if (gParamDialog.mainWindowMode == 'O') {
        show();
    } else {
        post(kCmdOpen);
    }
}

void MainWindow::startFromCommandLine(const std::vector<std::string>& files) {
    commandLineRun_ = true;
    selection_ = FileSelection{};
    selection_.files = files;
    selection_.title = files.empty() ? std::string() : files.front();
    updateTitle(selection_.title);
    if (!files.empty() && isAbfName(files.front())) {
        post(kCmdGo);
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("This is not an ABF File!!"),
                             QString::fromStdString(files.empty() ? "" : files.front()));
    // Nothing runs and no window would ever show: the program ends.
    closing_ = true;
    QTimer::singleShot(0, this, [this] { exitProgram(2); });
}

void MainWindow::open() {
    gShell.dataDirectory = nearestExistingDirectory(gShell.dataDirectory);
    selection_ = FileSelection{};
    const std::vector<std::string> chosen =
        chooseFiles(this, QString::fromStdString(gShell.dataDirectory));
    selection_ = selectionFromChoice(chosen, gShell.dataDirectory);
    if (!chosen.empty()) gParams.fileInfoLoaded = 0;
    if (selection_.singleFile) {
        examineFile(gParams, gParamTable, tableRowCount(gParamPages), selection_.files.front());
    }
    updateTitle(selection_.title);
    if (!selection_.files.empty()) action(kCmdGo)->setEnabled(true);
    if (gParamDialog.mainWindowMode != 'O') post(kCmdEdit);
}

void MainWindow::edit() {
    const char mode = gParamDialog.mainWindowMode;
    if (mode != 'O') hide();
    const int32_t frameLength = gParams.frameLength;
    const char overrideLength = gParams.overrideFrameLength;
    const int result = parameterDialog(this, gParamDialog);
    gParamDialog.result = result;
    if (gParams.frameLength != frameLength || gParams.overrideFrameLength != overrideLength) {
        if (GetInfo(gParams, selection_.firstEntry)) {
            setFramesRange(gParamTable, tableRowCount(gParamPages), gParams.rec.frameCount);
        }
    }
    if (mode == 'N' || (mode == 'H' && result == kDialogCancel)) {
        quitSaving();
        return;
    }
    show();
    focusMain();
    if (result == kDialogGo) post(kCmdGo);
    if (result == kDialogOpen) post(kCmdOpen);
}

void MainWindow::go() {
    if (batch_.running()) return;
    setRunning(true);
    updateTitle(selection_.title);
    BatchRequest request;
    request.files = selection_.files;
    request.singleFile = selection_.singleFile;
    batch_.start(request, &view_->canvas(), [this](const BatchEnd& end) {
        host_->onWindowThread([this, end] { endOfBatch(end); });
    });
}

void MainWindow::setRunning(bool running) {
    for (int command : {kCmdOpen, kCmdEdit, kCmdRead, kCmdSave, kCmdPreferences, kCmdGo}) {
        action(command)->setEnabled(!running);
    }
    parametersMenu_->menuAction()->setEnabled(!running);
    menuBar()->update();
}

void MainWindow::endOfBatch(const BatchEnd& end) {
    if (closing_) return;
    batch_.join();
    setRunning(false);
    if (isVisible()) {
        raise();
        activateWindow();
    }
    if (batchEnded) batchEnded(end);
    if (commandLineRun_) {
        post(kCmdExit);
        return;
    }
    if (gParamDialog.goButton && gParamDialog.result == kDialogGo) {
        gParamDialog.result = 0;
        post(kCmdEdit);
    }
}

void MainWindow::quitSaving() {
    std::string error;
    if (!saveOnClose(gShell, gParamDialog, &error)) errorBox(error);
    closing_ = true;
    QTimer::singleShot(0, this, [this] { exitProgram(0); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // A run ends with the program: its file is cancelled (no results left of it), any box it
    // waits for is given up, and it is waited for before the settings are saved.
    host_->abandonWaits();
    if (batch_.running()) batch_.cancel();
    batch_.join();
    control_->hide();
    if (help_) help_->close();
    std::string error;
    if (!saveOnClose(gShell, gParamDialog, &error)) {
        QMessageBox::warning(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    event->accept();
    QTimer::singleShot(0, this, [this] { exitProgram(0); });
}

}  // namespace mv

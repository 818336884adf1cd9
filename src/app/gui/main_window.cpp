/*
 * Builds the main window and turns its menu entries into numbered commands. A triggered action
 * calls run with its number, while code that wants a command after the current one has returned
 * goes through post; both meet in one switch that refuses everything once closing_ is set. The
 * free functions are the default dialogs, which the constructor stores in replaceable members.
 * Construction order matters: the control window comes before the host, and the host before the
 * marks and the first showChosen. Closing stops the threads, saves the settings and then posts the
 * exit.
 */
#include "app/gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "app/gui/about_box.h"
#include "app/gui/program_icon.h"
#include "platform/host.h"
#include "plot/plot_context.h"
#include "run/step_control.h"
#include "shell/settings.h"

namespace mv {

namespace {

// One command as buildMenus registers it. In text, & marks the mnemonic and whatever follows a tab
// is only shown; the keys that work come from keys, and an empty list means no accelerator.
struct MenuItem {
    int command;
    const char* text;
    std::vector<QKeySequence> keys;
};

}  // namespace

// Cancel gives an empty list, which open() takes as nothing chosen, leaving the parameters' series
// as it was.
std::vector<std::string> chooseDataFiles(QWidget* parent, const QString& directory) {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Open"), directory, QString::fromLatin1(kDataFileFilter));
    std::vector<std::string> out;
    for (const QString& f : chosen) out.push_back(f.toStdString());
    return out;
}

// Needs at least one series, since front() is read unconditionally. The first entry stands for the
// default and shifts the others by one: for series A and B the list is "A with its sweeps", "A
// alone", "B alone", so index 2 returns series[1], B. Index 0 and Cancel both return the empty
// name.
std::string chooseNwbSeries(QWidget* parent, const std::string& path,
                            const std::vector<std::string>& series) {
    QStringList items;
    items << QObject::tr("%1 with its sweeps (all of its electrode)")
                 .arg(QString::fromStdString(series.front()));
    for (const std::string& name : series) {
        items << QObject::tr("%1 alone").arg(QString::fromStdString(name));
    }
    bool ok = false;
    // Keeps what follows the last slash: "/data/a.nwb" is shown as "a.nwb".
    const QString file = QString::fromStdString(path).section(QLatin1Char('/'), -1);
    const QString chosen = QInputDialog::getItem(
        parent, QObject::tr("Series"),
        QObject::tr("%1 holds %2 voltage-clamp series. Analyse:").arg(file).arg(series.size()),
        items, 0, false, &ok);
    const int index = ok ? static_cast<int>(items.indexOf(chosen)) : 0;
    return index <= 0 ? std::string() : series[static_cast<std::size_t>(index - 1)];
}

// Proposes cells.tsv inside the directory, so "/data" starts at "/data/cells.tsv"; Cancel returns
// an empty string.
std::string chooseCellsPath(QWidget* parent, const QString& directory) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Batch Table"),
                                        directory + QStringLiteral("/cells.tsv"),
                                        QStringLiteral("Tab-separated table (*.tsv)"))
        .toStdString();
}

// Giving up in either step, the box or the folder chooser after it, returns an empty string. The
// chooser starts in the home directory, not in the folder that just failed.
std::string askForResultsFolder(QWidget* parent, const QString& folder, const QString& reason) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    QObject::tr("The results cannot be written to %1 (%2).").arg(folder, reason),
                    QMessageBox::Cancel, parent);
    box.setInformativeText(QObject::tr("Choose another folder for the results?"));
    QPushButton* choose = box.addButton(QObject::tr("&Choose Folder..."), QMessageBox::AcceptRole);
    box.setDefaultButton(choose);
    box.exec();
    if (box.clickedButton() != choose) return {};
    return QFileDialog::getExistingDirectory(parent, QObject::tr("Folder for the Results"),
                                             QDir::homePath())
        .toStdString();
}

MainWindow::MainWindow(GuiProgram& program)
    : chooseFiles(chooseDataFiles),
      chooseSeries(chooseNwbSeries),
      dialogServices(&standardServices_),
      exitProgram([](int code) { QCoreApplication::exit(code); }),
      chooseResultsFolder(askForResultsFolder),
      chooseCellsFile(chooseCellsPath),
      program_(program) {
    // Reads dialogServices at each call, so services replaced after construction are the ones
    // used.
    editDialog = [this](QWidget* owner, const GuiDialog& descriptor) {
        return runEditDialog(owner, descriptor, *dialogServices);
    };
    setObjectName(QStringLiteral("MORVELAN"));
    setWindowIcon(programIcon());
    view_ = new LiveView(program_.plot, queue_, this);
    setCentralWidget(view_);
    buildMenus();
    resize(700, 500);
    control_ = std::make_unique<ControlWindow>(this);
    control_->pressed = [this](ControlButton button) {
        // Display pressed during a command-line run without the live display switches it on:
        // the window it draws in must be seen.
        if (button == ControlButton::display && running_ && !isVisible() && onWindowThreadNow())
            show();
        // While a suggestion or check runs, the first Cancel belongs to it. Its thread can stay
        // joinable after that, so qualityCancelled_ keeps later presses from cancelling it twice;
        // they go to the batch like the other buttons.
        if (button == ControlButton::cancel && qualityRunning() && !qualityCancelled_) {
            cancelQuality();
            return;
        }
        batch_.pressButton(button);
    };
    // Has to follow buildMenus, which puts the actions on this window. Both windows share the same
    // QAction objects, so disabling Go disables it in both.
    control_->addActions(QMainWindow::actions());
    host_ = std::make_unique<GuiHost>(this, *control_, queue_);
    marks_ = std::make_unique<LiveMarks>(program_.plot, batch_.workerParams(), reviewWait(*host_));
    // The client size until the window is first laid out.
    setClientSize(program_.plot, 700, 500 - menuBar()->sizeHint().height());
    attachCanvas(program_.plot, &view_->canvas());
    offerSuggestion = askToApplySuggestion;
    showValidation = showValidationDialog;
    // open() enables Go once a file is selected.
    action(kCmdGo)->setEnabled(false);
    action(kCmdSaveCells)->setEnabled(false);
    showChosen();
}

// Both threads must have ended before the members go: destroying a std::thread that is still
// joinable terminates the program. After a normal close they are already joined and this finds
// nothing to wait for.
MainWindow::~MainWindow() {
    stopBatch();
    if (qualityThread_.joinable()) qualityThread_.join();
    // The plot belongs to the program, which this window only refers to, so it must not keep a
    // pointer to the canvas destroyed with the view.
    attachCanvas(program_.plot, nullptr);
}

void MainWindow::buildMenus() {
    const auto add = [this](QMenu* menu, const MenuItem& item) {
        auto* a = new QAction(QString::fromUtf8(item.text), this);
        a->setShortcuts(QList<QKeySequence>(item.keys.begin(), item.keys.end()));
        // The accelerators work wherever the program has the focus (the control window too).
        a->setShortcutContext(Qt::ApplicationShortcut);
        a->setData(item.command);
        // Copied because item refers to a temporary that is gone by the time the action is
        // triggered.
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        if (menu) menu->addAction(a);
        // Also registered on the window itself, which is what gives an action without a menu, such
        // as Go, its accelerator.
        addAction(a);
        actions_[item.command] = a;
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, {kCmdOpen, "&Open...\tCtrl+O", {QKeySequence(Qt::CTRL | Qt::Key_O)}});
    add(file, {kCmdReview, "&Review Results...\tCtrl+R", {QKeySequence(Qt::CTRL | Qt::Key_R)}});
    add(file, {kCmdSaveCells, "Save Batch &Table...", {}});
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
    parametersMenu_->addSeparator();
    add(parametersMenu_, {kCmdSuggest, "Suggest &Trigger...", {}});
    add(parametersMenu_, {kCmdCheck, "&Check Detection...", {}});
    // Sits directly on the menu bar, so one click runs it instead of opening a menu.
    QAction* goAction = add(nullptr, {kCmdGo, "&Go", {QKeySequence(Qt::Key_F10)}});
    menuBar()->addAction(goAction);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, {kCmdHelp, "&Help", {QKeySequence(Qt::Key_F1)}});
    add(help, {kCmdAbout, "About MORVELAN...", {}});
}

// Gives null for a number buildMenus did not register; callers that use the result directly must
// pass a registered one.
QAction* MainWindow::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// The zero timer lets the calling handler return first, and is dropped if the window is destroyed.
// It does not look at the action's enabled state, so a command-line start can post Go while the
// menu entry is still disabled.
void MainWindow::post(int command) {
    QTimer::singleShot(0, this, [this, command] { run(command); });
}

void MainWindow::run(int command) {
    // Commands queued before the program began to end may still arrive here.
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
        case kCmdRead:
        case kCmdSave:
        case kCmdPreferences:
            parameterFileCommand(command);
            break;
        case kCmdSuggest:
        case kCmdCheck:
            qualityCommand(command);
            break;
        case kCmdReview:
            reviewResults();
            break;
        case kCmdSaveCells:
            saveBatchTableCommand();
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

// Does not go through closeEvent. A failed save is reported but does not keep the program open,
// and setting closing_ makes a later close event accept without saving again.
void MainWindow::quitSaving() {
    std::string error;
    if (!saveOnClose(program_.shell, program_.dialog, &error)) errorBox(*host_, error);
    closing_ = true;
    QTimer::singleShot(0, this, [this] { exitProgram(0); });
}

// Only the first close does the work; a repeated one is just accepted, so the settings are saved
// and the exit posted once.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // A command-line batch closed before its end did not analyse every file.
    if (commandLineRun_ && running_) exitStatus_ = 1;
    // A run ends with the program: its file is cancelled (no results left of it), any box it
    // waits for is given up, and it is waited for before the settings are saved.
    stopBatch();
    // A suggestion or check cannot be stopped half-way: it is waited for.
    if (qualityThread_.joinable()) qualityThread_.join();
    control_->hide();
    if (help_) help_->close();
    std::string error;
    if (!saveOnClose(program_.shell, program_.dialog, &error)) {
        QMessageBox::warning(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    event->accept();
    // Posted so that the close event finishes before the event loop is told to end.
    QTimer::singleShot(0, this, [this] { exitProgram(exitStatus_); });
}

}  // namespace mv

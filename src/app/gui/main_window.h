// The main window: menus and accelerators, the title, the commands, the live display in its
// client area, and the start, end and cancelling of the batch. Window thread only.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/batch_thread.h"
#include "app/gui/control_window.h"
#include "app/gui/file_selection.h"
#include "app/gui/gui_host.h"
#include "app/gui/live_view.h"
#include "params/dialog_descriptor.h"

namespace mv {

// Command numbers of the menu.
inline constexpr int kCmdOpen = 40002;
inline constexpr int kCmdExit = 40006;
inline constexpr int kCmdHelp = 40017;
inline constexpr int kCmdAbout = 40018;
inline constexpr int kCmdGo = 40021;
inline constexpr int kCmdEdit = 40025;
inline constexpr int kCmdRead = 40026;
inline constexpr int kCmdSave = 40027;
inline constexpr int kCmdPreferences = 40028;

class MainWindow : public QMainWindow {
  public:
    // Builds the window over the program's records (start-up has run) and attaches the host.
    // The window starts hidden.
    MainWindow();
    ~MainWindow() override;

    // The start without files: mode 'O' shows the window, the others post Open.
    void startWithoutFiles();
    // The command-line start: the batch of `files` with the window hidden; the program ends
    // after it. A first name without ".abf"/".ABF" is named in a box and the program ends.
    void startFromCommandLine(const std::vector<std::string>& files);

    // Runs the command `command` later, from the event loop (as a posted menu command).
    void post(int command);
    void run(int command);

    QAction* action(int command) const;
    QMenu* parametersMenu() const { return parametersMenu_; }
    ControlWindow& control() { return *control_; }
    GuiHost& host() { return *host_; }
    LiveView& view() { return *view_; }
    const FileSelection& selection() const { return selection_; }
    bool batchRunning() const { return batch_.running(); }

    // The open dialog: the chosen full paths, empty when cancelled. Replaceable (tests).
    std::function<std::vector<std::string>(QWidget*, const QString& directory)> chooseFiles;
    // The parameter dialog, returning its result. Replaceable (tests, the generated dialog).
    std::function<int(QWidget*, DialogSpec&)> parameterDialog;
    // Ends the program's event loop with an exit code. Replaceable (tests).
    std::function<void(int)> exitProgram;
    // Runs on the window thread when a batch has ended, after the menus are back.
    std::function<void(const BatchEnd&)> batchEnded;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void open();
    void go();
    void edit();
    void focusMain();
    void setRunning(bool running);
    void endOfBatch(const BatchEnd& end);
    // Ends the program from a command (mode 'N' and cancelled 'H' edits): saves like close.
    void quitSaving();

    std::map<int, QAction*> actions_;
    QMenu* parametersMenu_ = nullptr;
    LiveView* view_ = nullptr;
    std::unique_ptr<ControlWindow> control_;
    std::unique_ptr<GuiHost> host_;
    BatchThread batch_;
    FileSelection selection_;
    bool commandLineRun_ = false;
    bool closing_ = false;
    QPointer<QTextBrowser> help_;
};

// The open dialog of the program: several files, "Axon data Files", starting in `directory`.
std::vector<std::string> chooseDataFiles(QWidget* parent, const QString& directory);

}  // namespace mv

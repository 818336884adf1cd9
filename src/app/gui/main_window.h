// The main window: menus and accelerators, the title, the commands, the live display in its
// client area, and the start, end and cancelling of the batch. Window thread only.
#pragma once

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/control_window.h"
#include "app/gui/dialogs/dialog_services.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/file_selection.h"
#include "app/gui/gui_host.h"
#include "app/gui/gui_program.h"
#include "app/gui/live_view.h"
#include "app/gui/review_window.h"
#include "app/gui/window_queue.h"
#include "platform/output_check.h"
#include "platform/work_progress.h"
#include "plot/live_marks.h"
#include "run/batch_thread.h"
#include "summary/batch_cells.h"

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
inline constexpr int kCmdSuggest = 40029;    // Parameters > Suggest Trigger...
inline constexpr int kCmdCheck = 40030;      // Parameters > Check Detection...
inline constexpr int kCmdReview = 40031;     // File > Review Results...
inline constexpr int kCmdSaveCells = 40032;  // File > Save Batch Table...

// What a batch did, counted from its outcome for the window and the tests.
struct BatchEnd {
    int done = 0;              // files with all their result files
    int failed = 0;            // files not opened or whose results could not be written
    int cancelled = 0;         // files cancelled by the user
    bool interrupted = false;  // stopped before its last file (closing the program)
};

class MainWindow : public QMainWindow {
  public:
    // Builds the window over `program` and attaches the host (before start-up, so that its
    // boxes show). The window starts hidden.
    explicit MainWindow(GuiProgram& program);
    ~MainWindow() override;

    // The start without files: mode 'O' shows the window, the others post Open.
    void startWithoutFiles();
    // The command-line start: the batch of `files`, the window shown only while the live display
    // is on; the program ends after it with status 0 when every file was analysed, else 1. A
    // first name that is no data file name (isDataFileName) is named in a box and the program
    // ends with status 2. `resultsFolder` (--outdir) is where this batch puts its results instead
    // of the Preferences' folder.
    void startFromCommandLine(const std::vector<std::string>& files,
                              const std::string& resultsFolder = {});

    // Runs the command `command` later, from the event loop (as a posted menu command).
    void post(int command);
    void run(int command);

    QAction* action(int command) const;
    QMenu* parametersMenu() const { return parametersMenu_; }
    ControlWindow& control() { return *control_; }
    GuiHost& host() { return *host_; }
    LiveView& view() { return *view_; }
    GuiProgram& program() { return program_; }
    const FileSelection& selection() const { return selection_; }
    bool batchRunning() const { return running_; }

    // The open dialog: the chosen full paths, empty when cancelled. Replaceable (tests).
    std::function<std::vector<std::string>(QWidget*, const QString& directory)> chooseFiles;
    // Which series of the NWB file `path` to analyse, of the voltage-clamp series it holds (two
    // or more): a name, or empty for the default (the first with its sweeps). Replaceable
    // (tests).
    std::function<std::string(QWidget*, const std::string& path,
                              const std::vector<std::string>& series)>
        chooseSeries;
    // The Edit command's parameter dialog. Replaceable (tests).
    std::function<EditOutcome(QWidget*, const GuiDialog&)> editDialog;
    // Boxes, beeps and file choosers of the generated dialogs. Replaceable (tests).
    DialogServices* dialogServices;
    // Ends the program's event loop with an exit code. Replaceable (tests).
    std::function<void(int)> exitProgram;
    // Runs on the window thread when a batch has ended, after the menus are back.
    std::function<void(const BatchEnd&)> batchEnded;
    // The trigger suggestion's findings; returns true when the proposed values are to be put
    // into the parameters. Replaceable (tests).
    std::function<bool(QWidget*, const QString& findings)> offerSuggestion;
    // The injection check's summary and picture. Replaceable (tests).
    std::function<void(QWidget*, const QString& summary, const QImage& picture)> showValidation;
    // File > Review Results...: the recording and its results folder (empty: beside it), or
    // nothing when the user cancelled. Replaceable (tests).
    std::function<std::optional<std::pair<std::string, std::string>>(QWidget*, const QString&)>
        chooseReview;
    // After a batch from the window: the note saying what it did, offering the review of any of
    // the `analysed` recordings (whose results lie in `folder`, empty: beside each). Replaceable
    // (tests); the default shows a box that does not wait.
    std::function<void(const QString& note, const std::vector<std::string>& analysed,
                       const std::string& folder)>
        batchNote;
    // Before a batch: `folder` cannot be written (`reason`, the system's words). Says so in one box
    // and offers another folder; returns the folder chosen, empty when the user gave up (nothing
    // runs). Replaceable (tests).
    std::function<std::string(QWidget*, const QString& folder, const QString& reason)>
        chooseResultsFolder;
    // File > Save Batch Table...: the file chosen (empty when cancelled). Replaceable (tests).
    std::function<std::string(QWidget*, const QString& start)> chooseCellsFile;
    // The batch table of the last batch run from the window (one row per recording, as the
    // console's --cells writes it) to `path`; a problem is shown in one box.
    bool saveBatchTable(const std::string& path);
    // The rows of the last batch run from the window (empty before the first).
    const std::vector<CellRow>& batchRows() const { return batchRows_; }
    // Opens the review of `recording`'s results (a problem is shown in one box).
    ReviewWindow* openReview(const std::string& recording, const std::string& folder);
    // True while a suggestion or check runs (its thread may outlive a Cancel until it ends).
    bool qualityRunning() const { return qualityThread_.joinable(); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void open();
    std::string nwbSeriesChoice(const std::vector<std::string>& chosen);
    void go();
    void edit();
    void parameterFileCommand(int command);
    // The first selected recording's frame geometry read again into the parameters (frame
    // length, frame list 1..N and the "Frames" row's range); nothing without a selection.
    void reexamineSelection();
    // Tells the host the chosen recording (the title names it, its problems are said against it).
    void showChosen();
    void focusMain();
    void setRunning(bool running);
    // The folder the next batch writes into (empty: beside each recording), once every folder it
    // would write into can be written, the user choosing another where one cannot; nothing when
    // the user gave up.
    std::optional<std::string> writableResultsFolder();
    void endOfBatch();
    // Stops a running batch (its file cancelled, any box it waits for given up) and joins it.
    void stopBatch();
    // Ends the program from a command (mode 'N' and cancelled 'H' edits): saves like close.
    void quitSaving();
    // Parameters > Suggest Trigger... and Check Detection...: run on a thread of their own with
    // the control window showing; Cancel stops waiting for them (their result is dropped).
    void qualityCommand(int command);
    // `work` runs on the quality thread and tells its progress to the control window's bar.
    void startQuality(const std::string& phase, std::function<void(const WorkProgress&)> work,
                      std::function<void()> finish);
    void checkQuality();
    void cancelQuality();
    void reviewResults();
    void noteBatch(const BatchOutcome& outcome);
    // A batch from the parameter dialog brings the dialog back, application-modal: the note of
    // the batch moves into it while it is open (and out again when it closes), so that its
    // Review... can still be pressed.
    void keepNoteReachable();
    // The worker's rows once it has been joined, with rows for the files it did not reach.
    void takeBatchRows(const BatchOutcome& outcome);
    void saveBatchTableCommand();

    GuiProgram& program_;
    // First, so that it outlives everything that hands work to it.
    WindowQueue queue_;
    DialogServices standardServices_;
    std::map<int, QAction*> actions_;
    QMenu* parametersMenu_ = nullptr;
    LiveView* view_ = nullptr;
    std::unique_ptr<ControlWindow> control_;
    std::unique_ptr<GuiHost> host_;
    // Declared before the marks, which draw from its worker record.
    BatchThread batch_;
    std::unique_ptr<LiveMarks> marks_;
    bool running_ = false;
    // The running batch's rows, made on the worker after each file; taken over as batchRows_
    // once the worker has been joined.
    std::unique_ptr<BatchCells> cells_;
    std::vector<CellRow> batchRows_;
    // The trigger Suggest Trigger's Apply set, by recording: the note's hint leaves those out.
    std::map<std::string, double> suggestedTriggers_;
    KeptFiles batchKept_;      // what Save Batch Table may not replace: the batch's files
    size_t problemsSeen_ = 0;  // the host's problems said before the worker's current file
    FileSelection selection_;
    bool commandLineRun_ = false;
    std::string commandLineFolder_;  // --outdir of a command-line batch
    // What the program ends with when it is closed: for a command-line batch 1 once any of its
    // files failed or was cancelled.
    int exitStatus_ = 0;
    bool closing_ = false;
    QPointer<QTextBrowser> help_;
    QPointer<QMessageBox> note_;  // the last batch's note while it is open
    std::thread qualityThread_;
    std::atomic<bool> qualityDone_{false};
    bool qualityCancelled_ = false;
    std::function<void()> qualityFinish_;
};

// The trigger suggestion's box: the findings with Apply and Close; true for Apply.
bool askToApplySuggestion(QWidget* owner, const QString& findings);
// The injection check's window: its picture above its table.
void showValidationDialog(QWidget* owner, const QString& summary, const QImage& picture);

// The box of a results folder that cannot be written, with the choice of another folder.
std::string askForResultsFolder(QWidget* parent, const QString& folder, const QString& reason);

// The open dialog of the program: several files, "Axon data Files", starting in `directory`.
std::vector<std::string> chooseDataFiles(QWidget* parent, const QString& directory);
// The choice of an NWB file's series: the first with its sweeps (the default, given back as an
// empty name), or one series alone; empty when cancelled.
std::string chooseNwbSeries(QWidget* parent, const std::string& path,
                            const std::vector<std::string>& series);
// The save dialog of Save Batch Table...: a .tsv file, starting in `directory`.
std::string chooseCellsPath(QWidget* parent, const QString& directory);

}  // namespace mv

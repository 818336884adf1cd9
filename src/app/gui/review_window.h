// The review window: one recording's results, browsed event by event in an overview, a detail
// view and the event table, decided (accept, reject, add), saved, reverted. Window thread only.
//
// The review itself and the summary plots of the kept and added events lie on two tabs.
//
// Keys: A accept, R or Delete reject, Space toggles, N / P next / previous event, U the next
// undecided one, Ctrl+Z / Ctrl+Shift+Z undo and redo, + and - zoom, Left and Right pan, Ctrl+S
// save, Ctrl+W close; Ctrl+click in the detail view adds an event there.
#pragma once

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <memory>
#include <string>

#include "app/gui/review_plots.h"
#include "app/gui/review_table.h"
#include "app/gui/review_views.h"
#include "app/gui/window_queue.h"
#include "review/envelope_pyramid.h"
#include "review/review_session.h"

namespace mv {

class ReviewWindow : public QMainWindow {
  public:
    // Opens the review of `recording`'s results in `directory` (empty: beside it). Nothing, with
    // `problem` set, when they cannot be reviewed (nothing on disk is changed).
    static ReviewWindow* open(const std::string& recording, const std::string& directory,
                              const DetectParams& inEffect, ReviewProblem& problem,
                              QWidget* parent = nullptr);

    ReviewWindow(std::unique_ptr<ReviewSession> session, EnvelopePyramid pyramid,
                 QWidget* parent = nullptr);

    ReviewSession& session() { return *session_; }
    DetailView& detail() { return *detail_; }
    OverviewWidget& overview() { return *overview_; }
    QTableView& table() { return *table_; }
    ReviewPlots& plots() { return *plots_; }
    QTabWidget& tabs() { return *tabs_; }
    QString statusText() const { return status_->text(); }
    QString noteText() const { return note_->text(); }
    int current() const { return current_; }
    void setCurrent(int index);

    enum class Command {
        save,
        revert,
        exportPlots,
        close,
        undo,
        redo,
        accept,
        reject,
        toggle,
        next,
        previous,
        nextUndecided,
        nextToDecide,  // found by one detector only and not decided on yet
        previousToDecide,
        zoomIn,
        zoomOut,
        panLeft,
        panRight,
        showRaw,
        showDerivative,
        lockY
    };
    QAction* action(Command command) const;

    bool save();
    bool revert();
    // Writes the summary sheet of the kept and added events to `path`: SVG for a name ending in
    // .svg, else PNG (".png" added to a name without a suffix). A problem is shown in one box.
    bool exportPlots(const std::string& path);
    // Adds the event the program finds at sample `place`.
    void addAt(int64_t place);

    // Replaceable (tests): the question on closing with unsaved changes (QMessageBox::Save,
    // Discard or Cancel), the box of a problem, the question before Revert, the clock.
    std::function<int(QWidget*)> askToSave;
    std::function<void(QWidget*, const QString& text)> showProblem;
    std::function<bool(QWidget*)> confirmRevert;
    // File > Export Plots...: the file chosen (empty when cancelled).
    std::function<std::string(QWidget*)> choosePlotsFile;
    std::function<std::string()> clock = utcNow;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Says in the status line that the window is busy, before a long wait.
    void showWorking();
    // The detection pass of the recording, as its run did it, on a thread of its own from the
    // moment the window opens (what an addition, a save or a revert needs of it), its progress
    // in the status bar.
    void startPass();
    void passProgress(int percent);
    // Waits for a pass that has not ended yet, its progress in the status bar.
    void awaitPass();
    void buildActions();
    void decide(Command command);
    void step(int by);
    void changed(int select);
    void updateStatus();
    void selectInTable(int index);
    // The box of a problem (showProblem when set).
    void tell(const ReviewProblem& problem);

    // First, so that it outlives the pass that hands its progress to it.
    WindowQueue queue_;
    std::unique_ptr<ReviewSession> session_;
    EnvelopePyramid pyramid_;
    QProgressBar* passBar_ = nullptr;
    QEventLoop* passWait_ = nullptr;
    OverviewWidget* overview_ = nullptr;
    DetailView* detail_ = nullptr;
    QTableView* table_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ReviewPlots* plots_ = nullptr;
    ReviewTableModel* tableModel_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* note_ = nullptr;
    std::map<Command, QAction*> actions_;
    int current_ = -1;
    bool selecting_ = false;
};

// Asks for a recording and, when its results are not beside it, for their folder, and opens
// their review; a problem is shown in one box. Returns the window (null when none opened).
ReviewWindow* chooseAndReview(QWidget* parent, const QString& directory,
                              const DetectParams& inEffect);

// The box of a problem with a review: the file and the reason.
void showReviewProblem(QWidget* parent, const ReviewProblem& problem);

}  // namespace mv

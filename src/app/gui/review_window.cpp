/*
 * Runs one review as a window: the model in the session holds the events and decisions, and the
 * overview, detail view, table and plots are redrawn from it. Menu actions and shortcuts go
 * through decide(), which asks the model or a view to act; a change of the events ends in
 * changed(), which refreshes the views, the selection and the status line. Clicks and table moves
 * meet in setCurrent(), so the views follow one index, current_, which counts in the model's order
 * and not in the table's sorted order. Meanwhile a detection pass runs on another thread and posts
 * its progress through queue_; adding, saving and reverting first wait for it in awaitPass().
 */
#include "app/gui/review_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "base/c_number.h"
#include "platform/qt/raster_canvas.h"
#ifdef MORVELAN_HAVE_SVG
#include "platform/qt/svg/svg_canvas.h"
#endif
#include "summary/batch_outputs.h"
#include "summary/summary_sheet.h"

namespace mv {

namespace {

// Reads the bytes as UTF-8, as fromStdString does, so paths and messages handed to it have to be
// UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// What the window says about the parameters and the decisions it re-applied.
QString noteOf(const ReviewSession& s) {
    // Up to three lines, joined at the end: one about the parameters, one about a later analysis,
    // one about decisions left over. With none of them the text is empty, and the callers hide the
    // label. The parameter cases exclude each other, because a difference is reported just when a
    // stored copy exists.
    QStringList lines;
    if (!s.paramsStored) {
        lines << QObject::tr(
                     "No parameter copy lies beside these results (%1): the parameters in "
                     "effect are used.")
                     .arg(q(s.paths.paramCopy));
    } else if (!s.differingParams.empty()) {
        QStringList labels;
        for (const std::string& l : s.differingParams) labels << q(l);
        lines << QObject::tr(
                     "The review uses the parameters stored with the results; these differ "
                     "from the ones in effect: %1.")
                     .arg(labels.join(QStringLiteral("; ")));
    }
    if (s.rerun) {
        lines << QObject::tr(
            "The recording was analysed again after the last review: its "
            "decisions were re-applied by event time.");
    }
    if (!s.unmatched.empty()) {
        QStringList found;
        for (const Decision& d : s.unmatched) {
            // The time has four decimals, so a decision at 1.25 s starts as "1.2500 s", followed
            // by its status and, for an added event, the mark.
            found << QStringLiteral("%1 s %2%3")
                         .arg(d.timeS, 0, 'f', 4)
                         .arg(statusName(d.status))
                         .arg(d.added ? QObject::tr(" (added)") : QString());
        }
        // %n takes the count given as the last argument of tr, which lets a translation choose its
        // plural form; %1 is left for the joined list.
        lines << QObject::tr("%n decision(s) found no event and will not be saved again: %1", "",
                             static_cast<int>(s.unmatched.size()))
                     .arg(found.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// The export's file types: SVG only where this build has Qt's SVG generator.
#ifdef MORVELAN_HAVE_SVG
constexpr char kSvgFilter[] = ";;SVG drawing (*.svg)";
#else
constexpr char kSvgFilter[] = "";
#endif

// The save dialog of Export Plots: the suffix of the chosen type added to a name without one.
std::string choosePlotsPath(QWidget* parent, const QString& start) {
    // The dialog writes the chosen type into filter, the one hint left when the name typed has no
    // suffix. A suffix already there is kept as it is, even if it disagrees with the type;
    // exportPlots judges it later. A cancelled dialog gives an empty path, which callers take as
    // "do nothing".
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        parent, QObject::tr("Export Plots"), start,
        QStringLiteral("PNG picture (*.png)") + QLatin1String(kSvgFilter), &filter);
    if (path.isEmpty()) return {};
    if (QFileInfo(path).suffix().isEmpty()) {
        path += filter.startsWith(QLatin1String("SVG")) ? QStringLiteral(".svg")
                                                        : QStringLiteral(".png");
    }
    return path.toStdString();
}

}  // namespace

// Modal: exec() returns after the box is closed, so a caller goes on only when the user has seen
// the reason.
void showReviewProblem(QWidget* parent, const ReviewProblem& problem) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), q(problem.text()),
                    QMessageBox::Ok, parent);
    box.exec();
}

ReviewWindow* ReviewWindow::open(const std::string& recording, const std::string& directory,
                                 const DetectParams& inEffect, ReviewProblem& problem,
                                 QWidget* parent) {
    // The order matters: the pyramid is built from the session's recording while the local pointer
    // still holds it, and then both are moved into the window. On failure openReview has filled in
    // problem and no window is made.
    std::unique_ptr<ReviewSession> session = openReview(recording, directory, inEffect, problem);
    if (!session) return nullptr;
    EnvelopePyramid pyramid = buildEnvelope(session->replay->recording());
    return new ReviewWindow(std::move(session), std::move(pyramid), parent);
}

// Builds the widgets, wires their callbacks, and then brings them to a first common state. The
// session and the pyramid are members set before the body runs, because the views are constructed
// from them.
ReviewWindow::ReviewWindow(std::unique_ptr<ReviewSession> session, EnvelopePyramid pyramid,
                           QWidget* parent)
    : QMainWindow(parent), session_(std::move(session)), pyramid_(std::move(pyramid)) {
    // Closing the window deletes it, so whoever got the pointer from open() must neither delete it
    // after a close nor use it then.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt replaces [*] by its mark for a modified document while setWindowModified(true) holds;
    // updateStatus switches it. Without the placeholder in the title that call would have nothing
    // to show.
    setWindowTitle(QStringLiteral("MORVELAN - Review - %1[*]")
                       .arg(QFileInfo(q(session_->paths.recording)).fileName()));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    note_ = new QLabel(noteOf(*session_), central);
    note_->setWordWrap(true);
    note_->setVisible(!note_->text().isEmpty());
    layout->addWidget(note_);
    tabs_ = new QTabWidget(central);
    auto* split = new QSplitter(Qt::Vertical, tabs_);
    overview_ = new OverviewWidget(*session_, pyramid_, split);
    detail_ = new DetailView(*session_, pyramid_, split);
    table_ = new QTableView(split);
    tableModel_ = new ReviewTableModel(session_->model, this);
    // The proxy sorts for the table alone and leaves the model's order untouched. A row of the
    // table is therefore not an event index: each crossing needs mapToSource or mapFromSource.
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(tableModel_);
    // Rows are compared by what the model returns for Qt::UserRole, not by the text shown. A
    // column added to the model has to answer that role to sort properly.
    sorted_->setSortRole(Qt::UserRole);
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(3, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    split->addWidget(overview_);
    split->addWidget(detail_);
    split->addWidget(table_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 3);
    // Alt+E opens the Edit menu.
    tabs_->addTab(split, tr("Even&ts"));
    plots_ = new ReviewPlots(*session_, tabs_);
    tabs_->addTab(plots_, tr("&Plots"));
    layout->addWidget(tabs_, 1);
    setCentralWidget(central);
    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);

    // The overview and the detail view don't know each other; the window passes requests one way
    // and the visible range back the other way.
    overview_->centreRequested = [this](double sample) { detail_->centreOn(sample); };
    detail_->rangeChanged = [this] {
        overview_->setDetailRange(detail_->first(), detail_->span());
    };
    detail_->eventClicked = [this](int index) { setCurrent(index); };
    detail_->addRequested = [this](int64_t sample) { addAt(sample); };
    plots_->eventClicked = [this](int index) { setCurrent(index); };
    // Connected after setModel, because setModel gives the table a new selection model and a
    // connection to the earlier one would go unheard.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // selecting_ is set while selectInTable moves the row itself; without this test
                // setCurrent would call itself again through the table. An invalid index means
                // that no row is current, and the selection of the other views is then left alone.
                if (selecting_ || !now.isValid()) return;
                setCurrent(sorted_->mapToSource(now).row());
            });
    // Offered where and as the console's --plots writes it: beside the event table.
    choosePlotsFile = [this](QWidget* parent) {
        // completeBaseName drops just the last suffix: a table "cell.events.csv" suggests
        // "cell.events_plots.png" in the same folder.
        const QFileInfo table(q(session_->paths.eventTable));
        return choosePlotsPath(parent, table.path() + QLatin1Char('/') + table.completeBaseName() +
                                           QStringLiteral("_plots.png"));
    };
    // Has to come before updateStatus, which enables the undo and redo actions without testing
    // them for null.
    buildActions();
    overview_->setDetailRange(detail_->first(), detail_->span());
    if (session_->model.size() > 0) setCurrent(0);
    updateStatus();
    detail_->setFocus();
    // Started once the widgets exist, since the progress it posts ends up in passProgress, which
    // uses the progress bar and the detail view.
    startPass();
    // A first size that fits the screen: left to the tabs, the Plots sheet would ask for more
    // height than a laptop's screen has, and the window's foot would lie off the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // With 1366 x 728 available, 92 % is 1257 x 670, so the window opens at 1200 x 670: each
        // side takes the smaller of the two sizes.
        resize(QSize(1200, 860).boundedTo(screen->availableGeometry().size() * 0.92));
    }
}

// One table describes the commands, and the loop below turns each row into an action. A new
// command needs its enumerator, a row here and a case in decide(); a single letter as its key must
// not be taken by another row, or Qt finds the shortcut ambiguous and triggers neither.
void ReviewWindow::buildActions() {
    struct Item {
        Command command;
        const char* text;
        QList<QKeySequence> keys;
        QMenu* menu;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QMenu* events = menuBar()->addMenu(tr("E&vents"));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    const Item items[] = {
        {Command::save, "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, file},
        {Command::revert, "&Revert to Detection...", {}, file},
        {Command::exportPlots, "&Export Plots...", {}, file},
        {Command::close, "&Close", {QKeySequence(Qt::CTRL | Qt::Key_W)}, file},
        {Command::undo, "&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, edit},
        {Command::redo, "&Redo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, edit},
        {Command::accept, "&Accept", {QKeySequence(Qt::Key_A)}, events},
        {Command::reject,
         "&Reject",
         {QKeySequence(Qt::Key_R), QKeySequence(Qt::Key_Delete)},
         events},
        {Command::toggle, "&Toggle", {QKeySequence(Qt::Key_Space)}, events},
        {Command::next, "&Next", {QKeySequence(Qt::Key_N)}, events},
        {Command::previous, "&Previous", {QKeySequence(Qt::Key_P)}, events},
        {Command::nextUndecided, "Next &Undecided", {QKeySequence(Qt::Key_U)}, events},
        {Command::nextToDecide, "Next to &Be Decided", {QKeySequence(Qt::Key_D)}, events},
        {Command::previousToDecide,
         "Previous to Be D&ecided",
         {QKeySequence(Qt::SHIFT | Qt::Key_D)},
         events},
        {Command::zoomIn,
         "Zoom &In",
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
         view},
        {Command::zoomOut, "Zoom &Out", {QKeySequence(Qt::Key_Minus)}, view},
        {Command::panLeft, "Pan &Left", {QKeySequence(Qt::Key_Left)}, view},
        {Command::panRight, "Pan Ri&ght", {QKeySequence(Qt::Key_Right)}, view},
        {Command::showRaw, "&Raw Current", {}, view},
        {Command::showDerivative, "&Derivative", {}, view},
        {Command::lockY, "&Lock Vertical Range", {}, view},
    };
    for (const Item& item : items) {
        auto* a = new QAction(tr(item.text), this);
        a->setShortcuts(item.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        item.menu->addAction(a);
        // Added to the window as well as to the menu, so that the shortcut belongs to the window
        // itself and not just to a menu entry.
        addAction(a);
        actions_[item.command] = a;
        // Captured by value: items ends with this function, while the connection lasts as long as
        // the action.
        const Command c = item.command;
        connect(a, &QAction::triggered, this, [this, c] { decide(c); });
    }
    for (Command c : {Command::showRaw, Command::showDerivative, Command::lockY}) {
        actions_[c]->setCheckable(true);
    }
    // setChecked does not emit triggered, so decide() is not run here: this sets the tick alone
    // and tells the detail view nothing.
    actions_[Command::showDerivative]->setChecked(true);
}

QAction* ReviewWindow::action(Command command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// The one place where commands take effect. Commands that alter events call changed() only if the
// model reports that something happened, which spares the views a refresh for a refused decision;
// undo and redo hand over the index the model returns, and a negative one keeps the present
// selection.
void ReviewWindow::decide(Command command) {
    ReviewModel& m = session_->model;
    switch (command) {
        case Command::save:
            save();
            return;
        case Command::revert:
            revert();
            return;
        case Command::exportPlots: {
            // The path is chosen through a replaceable function, and an empty one means cancelled,
            // so no box appears.
            const std::string path = choosePlotsFile(this);
            if (!path.empty()) exportPlots(path);
            return;
        }
        case Command::close:
            close();
            return;
        case Command::undo:
            changed(m.undo());
            return;
        case Command::redo:
            changed(m.redo());
            return;
        case Command::accept:
            if (m.accept(current_, clock())) changed(current_);
            return;
        case Command::reject:
            if (m.reject(current_, clock())) changed(current_);
            return;
        case Command::toggle:
            if (m.toggle(current_, clock())) changed(current_);
            return;
        case Command::next:
            step(1);
            return;
        case Command::previous:
            step(-1);
            return;
        case Command::nextUndecided: {
            // A negative index says there is no undecided event to go to; the selection then
            // stays.
            const int i = m.nextUndecided(current_);
            if (i >= 0) setCurrent(i);
            return;
        }
        case Command::nextToDecide:
        case Command::previousToDecide: {
            // The events of one detector only, in time order, wrapping.
            const int n = m.size(), dir = command == Command::nextToDecide ? 1 : -1;
            // k runs up to n, so the current event itself is looked at last and the search ends
            // after one round. With n = 5 and current_ = 3, forward visits 4, 0, 1, 2, 3. Backward
            // from 0 the sum is -1, and since % keeps the sign in C++, adding n before the second
            // % turns it into 4. With nothing selected the start values -1 and 0 make the first
            // candidate 0 forward and n - 1 backward. An empty list skips the loop, and with it
            // the division by zero.
            for (int k = 1; k <= n; ++k) {
                const int i =
                    (((current_ < 0 ? (dir > 0 ? -1 : 0) : current_) + dir * k) % n + n) % n;
                if (m.at(i).toBeDecided()) {
                    setCurrent(i);
                    break;
                }
            }
            return;
        }
        case Command::zoomIn:
        case Command::zoomOut: {
            // About the selected event while it is in view, else about the centre.
            double anchor = detail_->first() + detail_->span() / 2;
            // current_ is checked against the size before at() is used, as it may be -1. The
            // event's time is turned into a sample position by the sampling interval: 500 ms at
            // 0.1 ms per sample is sample 5000.
            if (current_ >= 0 && current_ < m.size()) {
                const double at =
                    m.at(current_).row.timeMs / session_->replay->geometry().sampleIntervalMs;
                if (at >= detail_->first() && at <= detail_->first() + detail_->span()) anchor = at;
            }
            // The two factors are reciprocal, so zooming in and out about the same anchor asks for
            // the same span again.
            detail_->zoom(command == Command::zoomIn ? 0.5 : 2.0, anchor);
            return;
        }
        case Command::panLeft:
            detail_->pan(-0.2);
            return;
        case Command::panRight:
            detail_->pan(0.2);
            return;
        case Command::showRaw:
            // Qt flips a checkable action before it emits triggered, so isChecked() is already the
            // new state here.
            detail_->setShowRaw(action(command)->isChecked());
            return;
        case Command::showDerivative:
            detail_->setShowDerivative(action(command)->isChecked());
            return;
        case Command::lockY:
            detail_->setYLocked(action(command)->isChecked());
            return;
    }
}

// Moves by table rows, not by time or model index: if the table is sorted by another column, next
// is the row below. It stops at the first and last row instead of wrapping.
void ReviewWindow::step(int by) {
    const int n = session_->model.size();
    if (n == 0) return;
    // In the order the table shows.
    const QModelIndex at = sorted_->mapFromSource(tableModel_->index(std::max(current_, 0), 0));
    // With nothing selected the step counts as 0, so the first press selects event 0 of the model,
    // wherever the table shows it, and does not skip past it. Otherwise row 9 of 10 stays at 9 on
    // a further step down.
    const int row = std::clamp(at.row() + (current_ < 0 ? 0 : by), 0, n - 1);
    setCurrent(sorted_->mapToSource(sorted_->index(row, 0)).row());
}

// Moves the table's selection to an event without reporting it back as a user's choice. selecting_
// must be true for the whole change and false again afterwards, or the table would either loop
// back into setCurrent or go deaf to clicks.
void ReviewWindow::selectInTable(int index) {
    if (index < 0 || index >= session_->model.size()) return;
    selecting_ = true;
    // The row has to be looked up anew each time, because a refresh or another sort order can put
    // the same event elsewhere.
    const QModelIndex at = sorted_->mapFromSource(tableModel_->index(index, 0));
    table_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(at);
    selecting_ = false;
}

// The common way to select an event, whether from the table, a click in a view, a command or a
// change. An index outside the model is ignored and the old selection stays.
void ReviewWindow::setCurrent(int index) {
    if (index < 0 || index >= session_->model.size()) return;
    current_ = index;
    const double sample =
        session_->model.at(index).row.timeMs / session_->replay->geometry().sampleIntervalMs;
    // The view moves only if the event lies in the outer tenth at either side or out of sight.
    // Showing samples 1000 to 3000, it stays put for events from 1200 to 2800, so stepping through
    // close events does not make the trace jump.
    if (sample < detail_->first() + 0.1 * detail_->span() ||
        sample > detail_->first() + 0.9 * detail_->span()) {
        detail_->centreOn(sample);
    }
    detail_->setCurrent(index);
    overview_->setCurrent(index);
    plots_->setCurrent(index);
    selectInTable(index);
}

// To be called after anything that may have altered the events. The table model is refreshed
// first, so that the selection is then set on its new rows; a negative select means to show the
// present selection again without moving the detail view.
void ReviewWindow::changed(int select) {
    tableModel_->refresh();
    detail_->eventsChanged();
    overview_->update();
    plots_->eventsChanged();
    if (select >= 0) {
        setCurrent(select);
    } else {
        selectInTable(current_);
    }
    // Last, since it also replaces a "Working..." or "Waiting..." text left in the status line by
    // the step before.
    updateStatus();
}

void ReviewWindow::updateStatus() {
    const ReviewModel& m = session_->model;
    QString text = tr("%1 events kept, %2 rejected, %3 added")
                       .arg(m.keptCount())
                       .arg(m.rejectedCount())
                       .arg(m.addedCount());
    // Counted from the events on each call, so the figure has no counter that could fall behind an
    // undo.
    const auto toDecide = std::count_if(m.events().begin(), m.events().end(),
                                        [](const ReviewEvent& e) { return e.toBeDecided(); });
    if (toDecide > 0) text += tr(", %1 to be decided (one detector only)").arg(toDecide);
    text += m.unsaved() ? tr("; unsaved changes") : tr("; saved");
    status_->setText(text);
    // Undo and redo follow the model's history from here, so a change that bypasses changed()
    // would leave them stale.
    action(Command::undo)->setEnabled(m.canUndo());
    action(Command::redo)->setEnabled(m.canRedo());
    setWindowModified(m.unsaved());
}

// Problems met by an open window go through here, which lets a replacement for showProblem catch
// them without a modal box.
void ReviewWindow::tell(const ReviewProblem& problem) {
    if (showProblem) {
        showProblem(this, q(problem.text()));
    } else {
        showReviewProblem(this, problem);
    }
}

bool ReviewWindow::exportPlots(const std::string& chosen) {
    std::string path = chosen;
    // Lower case for the comparison only: "Sheet.PNG" is written as PNG under the name as given.
    QString suffix = QFileInfo(q(path)).suffix().toLower();
    if (suffix.isEmpty()) {
        path += ".png";
        suffix = QStringLiteral("png");
    }
    ReviewProblem problem{path, ""};
    const ReviewPaths& paths = session_->paths;
    // An empty reason means the path may be written. The test comes before a canvas is made, so a
    // refused path, such as one that clashes with a file to be kept, is not touched.
    problem.reason =
        outputRefusal(path, keptFilesOfBatch({paths.recording}, paths.directory, false));
    if (!problem.reason.empty()) {
        tell(problem);
        return false;
    }
    // Override cursors stack in Qt, so each one set needs its own restore. The branches below run
    // through to the restore without an early return, and the box of a problem opens after it with
    // the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SummaryData& data = plots_->data();
    bool ok = false;
    if (suffix == QLatin1String("png")) {
        RasterCanvas canvas(kSheetWidth, kSheetHeight);
        drawSummarySheetOn(canvas, data, kSheetWidth, kSheetHeight);
        ok = canvas.writePng(path, &problem.reason);
#ifdef MORVELAN_HAVE_SVG
    } else if (suffix == QLatin1String("svg")) {
        SvgCanvas canvas(path, kSheetWidth, kSheetHeight, data.name + " summary");
        drawSummarySheetOn(canvas, data, kSheetWidth, kSheetHeight);
        ok = canvas.finish(&problem.reason);
#endif
    } else {
        // Any other suffix, .pdf for example, lands here: nothing is drawn, ok stays false and the
        // reason is shown below.
        problem.reason = kSvgFilter[0] ? "the plots are written as PNG (.png) or SVG (.svg)"
                                       : "the plots are written as PNG (.png)";
    }
    QApplication::restoreOverrideCursor();
    if (!ok) tell(problem);
    return ok;
}

void ReviewWindow::showWorking() {
    status_->setText(tr("Working..."));
    // repaint() draws at once, where the update that setText asks for would wait for the event
    // loop, which the coming work blocks. The events processed next let the window appear with the
    // new text, while keys and clicks are held back and cannot start a second command in the
    // middle of this one.
    status_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReviewWindow::startPass() {
    passBar_ = new QProgressBar(this);
    passBar_->setRange(0, 100);
    passBar_->setFormat(tr("Detecting again as the run did: %p %"));
    // Room for the words at 100 %, which the status line would otherwise squeeze.
    passBar_->setMinimumWidth(
        passBar_->fontMetrics().horizontalAdvance(tr("Detecting again as the run did: 100 %")) +
        4 * passBar_->fontMetrics().averageCharWidth());
    passBar_->setToolTip(
        tr("What an addition or a save needs: the recording detected again as its run did it, "
           "once, while you look"));
    statusBar()->addPermanentWidget(passBar_);
    // Told on the pass's thread; only a grown percentage is handed over.
    session_->replay->startPass([this, shown = -1](int done, int total) mutable {
        // Multiplied in 64 bits: 30 million frames times 100 is 3 billion, more than a 32-bit int
        // holds. A total of 0 counts as finished, which also avoids dividing by zero.
        const int percent = total > 0 ? static_cast<int>(int64_t{done} * 100 / total) : 100;
        if (percent <= shown) return;
        shown = percent;
        // The callback must not touch widgets, as it runs off the window's thread; it hands over
        // the number, and passProgress runs from the queue.
        queue_.post([this, percent] { passProgress(percent); });
    });
}

// Takes the pass over at 100 %: finishPass is called here, on the window's thread, before the
// marks are redrawn and a waiting awaitPass is released. Reports below 100 just move the bar.
void ReviewWindow::passProgress(int percent) {
    if (!session_->replay->passDone()) {
        passBar_->setValue(percent);
        if (percent < 100) return;
        session_->replay->finishPass();  // its thread ends right after its last frame
    }
    passBar_->hide();
    detail_->update();  // the marks from the run's own state from now on
    // passWait_ is set only while awaitPass is waiting; otherwise there is no loop to end.
    if (passWait_) passWait_->quit();
}

// Returns at once when the pass is over. Otherwise it runs a nested event loop, so that the posted
// progress is still handled and the window still paints, and goes on when passProgress quits that
// loop. Callers can then rely on the results of the pass.
void ReviewWindow::awaitPass() {
    if (session_->replay->passDone()) return;
    // In this window, not a box of its own: the window keeps its focus, and the keys pressed
    // meanwhile wait for the end of the pass.
    status_->setText(tr("Waiting for the detection pass to end (its progress at the right)..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop wait;
    passWait_ = &wait;
    // passProgress ends the wait once the pass has been taken over.
    if (!session_->replay->passDone()) wait.exec(QEventLoop::ExcludeUserInputEvents);
    // wait lives on this stack frame, so the pointer is cleared before the function returns and
    // passProgress cannot reach a loop that is gone.
    passWait_ = nullptr;
    QApplication::restoreOverrideCursor();
}

void ReviewWindow::addAt(int64_t place) {
    // The wait comes before the cursor and the "Working..." text, because it sets and restores its
    // own.
    awaitPass();
    ReviewProblem problem;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showWorking();
    const std::optional<int> at = addEventAt(*session_, place, clock(), problem);
    // Restored before the result is looked at, so a problem's box does not open under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!at) {
        tell(problem);
        return;
    }
    // The marks are dropped before changed() redraws, so that the detail view does not draw the
    // enlarged event list with marks kept from before the addition.
    detail_->forgetMarks();
    changed(*at);
}

// Returns whether the decisions were written; closeEvent relies on that to keep the window open
// after a failure.
bool ReviewWindow::save() {
    awaitPass();
    ReviewProblem problem;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showWorking();
    const bool ok = saveReview(*session_, problem);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        tell(problem);
    }
    // The note is written again from the session after success and failure alike, because saving
    // may change what it reports; changed(-1) then refreshes the views and keeps the selected
    // event.
    note_->setText(noteOf(*session_));
    note_->setVisible(!note_->text().isEmpty());
    changed(-1);
    return ok;
}

bool ReviewWindow::revert() {
    // Asked before the wait for the pass, so that a refusal costs no time. A confirmRevert that is
    // set replaces the box altogether.
    const bool sure = confirmRevert
                          ? confirmRevert(this)
                          : QMessageBox::question(
                                this, tr("Revert to Detection"),
                                tr("Put back the event table as the analysis wrote it and clear "
                                   "every decision? This cannot be undone.")) == QMessageBox::Yes;
    if (!sure) return false;
    awaitPass();
    ReviewProblem problem;
    if (!revertToDetection(*session_, problem)) {
        tell(problem);
        return false;
    }
    note_->setText(noteOf(*session_));
    note_->setVisible(!note_->text().isEmpty());
    // The list can be shorter once added events are gone: with event 12 selected and 10 left,
    // event 9 is selected. An empty list gives -1, which changed() takes as no new selection.
    changed(std::min(current_, session_->model.size() - 1));
    return true;
}

// Reached from the Close command as well as from the window's own close button, so both ask the
// same question. Without unsaved changes it closes unasked.
void ReviewWindow::closeEvent(QCloseEvent* event) {
    if (!session_->model.unsaved()) {
        event->accept();
        return;
    }
    const int answer =
        askToSave
            ? askToSave(this)
            : QMessageBox::question(this, tr("Review"),
                                    tr("Save the decisions on %1?")
                                        .arg(QFileInfo(q(session_->paths.recording)).fileName()),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // The order of the tests matters: save() runs only for the answer Save, and if it fails the
    // event is ignored, so the window stays open with the decisions still in it. Discard falls
    // through to accept.
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
        event->ignore();
        return;
    }
    event->accept();
}

ReviewWindow* chooseAndReview(QWidget* parent, const QString& directory,
                              const DetectParams& inEffect) {
    const QString recording =
        QFileDialog::getOpenFileName(parent, QObject::tr("Review Results"), directory,
                                     QObject::tr("Axon data Files (*.abf *.ABF *.dat *.DAT *.nwb *.NWB *.atf *.ATF)"));
    if (recording.isEmpty()) return nullptr;
    std::string folder;
    // The empty folder stands for "beside the recording". The user is asked for a folder only if
    // no event table exists there, and folder stays empty otherwise, so open() looks in the same
    // place.
    const ReviewPaths beside = reviewPaths(recording.toStdString(), "");
    if (!std::filesystem::exists(beside.eventTable)) {
        const QString chosen = QFileDialog::getExistingDirectory(
            parent, QObject::tr("The folder of its results"), QFileInfo(recording).path());
        if (chosen.isEmpty()) return nullptr;
        folder = chosen.toStdString();
    }
    ReviewProblem problem;
    // No parent is passed on, so the review is a top-level window of its own that lives until it
    // is closed; parent serves the dialogs only.
    ReviewWindow* window = ReviewWindow::open(recording.toStdString(), folder, inEffect, problem);
    if (!window) {
        showReviewProblem(parent, problem);
        return nullptr;
    }
    window->show();
    return window;
}

}  // namespace mv

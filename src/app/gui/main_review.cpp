// The main window's way into the review: File > Review Results..., and the note after a batch.
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/gui/dialogs/page_geometry.h"
#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/trigger_hint.h"
#include "base/path_names.h"

namespace mv {

namespace {

// While the batch's note is up, Enter pressed in the main window or in the dialog that came
// back under it answers the note (Close) instead of pressing that window's default button (Go
// would run the batch again). A window manager may activate the dialog after the note took the
// focus, so the focus alone cannot promise it.
class NoteKeyGuard final : public QObject {
  public:
    NoteKeyGuard(QMessageBox* note, QWidget* main) : QObject(note), note_(note), main_(main) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !note_->isVisible()) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() == note_) return false;
        QWidget* window = widget->window();
        if (window != main_ && window != QApplication::activeModalWidget()) return false;
        if (QAbstractButton* close = note_->button(QMessageBox::Close)) close->click();
        return true;
    }

  private:
    QMessageBox* note_;
    QWidget* main_;
};

}  // namespace

namespace {

std::optional<std::pair<std::string, std::string>> askForReview(QWidget* parent,
                                                                const QString& directory) {
    const QString recording =
        QFileDialog::getOpenFileName(parent, QObject::tr("Review Results"), directory,
                                     QObject::tr("Axon data Files (*.abf *.ABF *.dat *.DAT *.nwb *.NWB *.atf *.ATF)"));
    if (recording.isEmpty()) return std::nullopt;
    std::string folder;
    const std::string table = reviewPaths(recording.toStdString(), "").eventTable;
    if (!std::filesystem::exists(table)) {
        // Not beside the recording: said first, then the folder a batch with a results folder
        // wrote them to.
        QMessageBox box(QMessageBox::Question, QObject::tr("Review Results"),
                        QObject::tr("No results of %1 were found beside it (no %2).")
                            .arg(QFileInfo(recording).fileName(),
                                 QString::fromStdString(afterLastSeparator(table))),
                        QMessageBox::Cancel, parent);
        box.setInformativeText(QObject::tr("Were they written to another folder?"));
        QPushButton* choose =
            box.addButton(QObject::tr("&Choose Folder..."), QMessageBox::AcceptRole);
        box.setDefaultButton(choose);
        box.exec();
        if (box.clickedButton() != choose) return std::nullopt;
        const QString chosen = QFileDialog::getExistingDirectory(
            parent, QObject::tr("The Folder of Its Results"), QFileInfo(recording).path());
        if (chosen.isEmpty()) return std::nullopt;
        folder = chosen.toStdString();
    }
    return std::make_pair(recording.toStdString(), folder);
}

}  // namespace

ReviewWindow* MainWindow::openReview(const std::string& recording, const std::string& folder) {
    ReviewProblem problem;
    ReviewWindow* window = ReviewWindow::open(recording, folder, program_.params, problem, this);
    if (!window) {
        showReviewProblem(this, problem);
        return nullptr;
    }
    // A window of its own (not kept above the main window), gone with the main window.
    window->setWindowFlag(Qt::Window, true);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MainWindow::reviewResults() {
    ShellState& shell = program_.shell;
    shell.dataDirectory = nearestExistingDirectory(shell.dataDirectory);
    const auto chosen = chooseReview
                            ? chooseReview(this, QString::fromStdString(shell.dataDirectory))
                            : askForReview(this, QString::fromStdString(shell.dataDirectory));
    if (chosen) openReview(chosen->first, chosen->second);
}

void MainWindow::noteBatch(const BatchOutcome& outcome) {
    int analysed = 0, failed = 0, events = 0;
    std::vector<std::string> recordings;
    for (const FileOutcome& f : outcome.files) {
        if (f.result == 1 && !f.report.cancelled && !f.report.outputFailed) {
            ++analysed;
            events += f.report.events;
            recordings.push_back(f.path);
        } else if (!f.report.cancelled) {
            ++failed;
        }
    }
    // Every failure had its box, naming the file and the reason: with nothing analysed a note
    // would only be one box more.
    if (analysed == 0 && failed > 0) return;
    const std::string& folder = outcome.resultNames.directory;
    const QString where = folder.empty() ? tr("results beside each recording")
                                         : tr("results in %1").arg(QString::fromStdString(folder));
    QString note = tr("%n recording(s) analysed, ", "", analysed) + tr("%n failed, ", "", failed) +
                   tr("%n event(s); ", "", events) + where;
    const std::string hint = triggerHint(batchRows_, shownSigns(batchRows_, program_.params),
                                         suggestedTriggers_);
    if (!hint.empty()) note += QStringLiteral("\n") + QString::fromStdString(hint);
    if (batchNote) {
        batchNote(note, recordings, folder);
        return;
    }
    // One note at a time: the last batch's.
    if (note_) note_->close();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("MORVELAN"), note,
                                QMessageBox::Close, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* review = nullptr;
    if (!recordings.empty()) review = box->addButton(tr("&Review..."), QMessageBox::AcceptRole);
    QPushButton* suggest = nullptr;
    if (!hint.empty()) suggest = box->addButton(tr("Suggest &Trigger..."), QMessageBox::ActionRole);
    // Enter closes the note; it never reaches a window behind it.
    box->setDefaultButton(QMessageBox::Close);
    new NoteKeyGuard(box, this);
    connect(box, &QMessageBox::finished, this,
            [this, box, review, suggest, recordings, folder](int) {
                QWidget* modal = QApplication::activeModalWidget();
                if (suggest && box->clickedButton() == suggest) {
                    // The suggestion's Apply changes the parameters: not under the dialog, which
                    // would put back what it holds.
                    if (auto* dialog = qobject_cast<ParamDialog*>(modal)) {
                        dialog->pressButton(kOkId);
                        if (dialog->isVisible()) return;
                    }
                    post(kCmdSuggest);
                    return;
                }
                if (!review || box->clickedButton() != review) return;
                std::string chosen = recordings.front();
                if (recordings.size() > 1) {
                    QStringList names;
                    for (const std::string& r : recordings) names << QString::fromStdString(r);
                    bool ok = false;
                    const QString item =
                        QInputDialog::getItem(modal ? modal : this, tr("Review Results"),
                                              tr("Recording:"), names, 0, false, &ok);
                    if (!ok) return;
                    chosen = item.toStdString();
                }
                // The review window cannot be used under the parameter dialog: the dialog closes as
                // its OK closes it (keeping what it holds, which the batch has just used).
                if (auto* dialog = qobject_cast<ParamDialog*>(modal)) {
                    dialog->pressButton(kOkId);
                    if (dialog->isVisible())
                        return;  // a value to mend first; the dialog says which
                }
                QTimer::singleShot(0, this, [this, chosen, folder] { openReview(chosen, folder); });
            });
    // Shown without waiting: the window goes on (a batch from the parameter dialog reopens it).
    box->open();
    note_ = box;
}

void MainWindow::keepNoteReachable() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!note_ || !note_->isVisible() || !modal || note_->parentWidget() == modal) return;
    const auto moveTo = [](QMessageBox* note, QWidget* parent) {
        const QPoint at = note->pos();
        note->hide();
        note->setParent(parent, note->windowFlags());
        note->setWindowModality(Qt::NonModal);
        note->move(at);
        note->show();
    };
    moveTo(note_, modal);
    // The note has the keys while it is up: Enter answers it instead of pressing the dialog's
    // default button (Go, which would run the batch again).
    note_->activateWindow();
    note_->raise();
    if (QAbstractButton* close = note_->button(QMessageBox::Close)) close->setFocus();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        connect(dialog, &QDialog::finished, note_, [this, moveTo] {
            if (note_ && note_->isVisible()) moveTo(note_, this);
        });
    }
}

}  // namespace mv

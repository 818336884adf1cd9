/*
 * Carries messages, questions, progress and titles from the analysis to the windows. Calls that
 * may come from another thread are handed to the window queue; questions then block the caller
 * until the box is answered or the waits are abandoned. File problems are all recorded, and while
 * collecting is on the errors among them are held back and reported later as one box. Separate
 * mutexes guard the box answers, the problem list with the current recording's name, and the
 * latest progress.
 */
#include "app/gui/gui_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <memory>

#include "base/path_names.h"
#include "platform/progress_state.h"

namespace mv {

namespace {

QString qtext(const std::string& s) {
    return QString::fromStdString(s);
}

// "FILE: reason", FILE being the recording (`recording`, as the program names it); a result file
// concerned is named, after the recording's name, before the reason.
std::string problemLine(const std::string& recording, const FileProblem& problem) {
    const std::string& file = problem.file;
    // For recording "/d/a.abf", a problem of "a.abf" gives "a.abf: reason", as both name the same
    // file. A problem of "/d/a.PRN" gives "a.abf: /d/a.PRN reason". The slash in the comparison
    // keeps "ba.abf" from passing for "a.abf".
    const bool ofRecording = recording.empty() || file.empty() || file == recording ||
                             file.ends_with("/" + recording) || recording.ends_with("/" + file);
    if (ofRecording) return (file.empty() ? recording : file) + ": " + problem.reason;
    return afterLastSeparator(recording) + ": " + file + " " + problem.reason;
}

QMessageBox::Icon iconFor(const QString& caption) {
    if (caption == QLatin1String("Error") || caption == QLatin1String("MORVELAN")) {
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

GuiHost::GuiHost(QWidget* owner, ControlWindow& control, WindowQueue& queue)
    : owner_(owner), control_(control), queue_(queue) {}

GuiHost::~GuiHost() {
    abandonWaits();
}

// Runs on the window thread and returns once the box is closed. False means cancelled or
// abandoned; a plain message returns true otherwise.
bool GuiHost::showBox(const QString& caption, const QString& text, bool retry) {
    if (abandoned_.load()) return false;
    // A hidden owner is not used as the parent; the box then stands on its own.
    QWidget* parent = owner_ && owner_->isVisible() ? owner_ : nullptr;
    QMessageBox box(iconFor(caption), caption, text,
                    retry ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok, parent);
    if (retry) {
        box.setIcon(QMessageBox::Warning);
        box.setDefaultButton(QMessageBox::Retry);
    }
    currentBox_ = &box;
    if (boxShown) {
        // Fires when the event loop of exec below is running, so the hook gets a box that is
        // already up. The pointer is tested again as the box may be gone by then.
        QTimer::singleShot(0, this, [this] {
            if (currentBox_ && boxShown) boxShown(*currentBox_);
        });
    }
    const int answer = box.exec();
    currentBox_ = nullptr;
    // abandonWaits closes the box by rejecting it, which must not count as an answer.
    if (abandoned_.load()) return false;
    return retry ? answer == QMessageBox::Retry : true;
}

bool GuiHost::askWindowThread(const std::string& caption, const std::string& text, bool retry) {
    // Must not wait in this case: the window thread would block itself and could never show the
    // box.
    if (onWindowThreadNow()) return showBox(qtext(caption), qtext(text), retry);
    struct Answer {
        bool done = false;
        bool value = false;
    };
    // Shared with the posted call, because an abandoned wait returns first and would take a local
    // variable with it.
    auto answer = std::make_shared<Answer>();
    queue_.run([this, answer, caption = qtext(caption), text = qtext(text), retry] {
        const bool value = showBox(caption, text, retry);
        std::lock_guard<std::mutex> lock(boxMutex_);
        answer->value = value;
        answer->done = true;
        boxAnswered_.notify_all();
    });
    std::unique_lock<std::mutex> lock(boxMutex_);
    // The condition is tested under the lock, so an answer given before the wait begins is not
    // missed.
    boxAnswered_.wait(lock, [&] { return answer->done || abandoned_.load(); });
    return answer->done && answer->value;
}

// Call it on the window thread, since it touches the open box. Once set, the flag stays set and
// later boxes return at once.
void GuiHost::abandonWaits() {
    {
        // Setting the flag under the mutex keeps it from falling between a waiter's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(boxMutex_);
        abandoned_.store(true);
    }
    boxAnswered_.notify_all();
    if (currentBox_) currentBox_->reject();
}

void GuiHost::showMessage(const std::string& caption, const std::string& text) {
    // Shows held-back problems first, so the user reads them in the order they arose.
    reportFileProblems();
    askWindowThread(caption, text, false);
}

bool GuiHost::askRetry(const std::string& caption, const std::string& text) {
    reportFileProblems();
    return askWindowThread(caption, text, true);
}

void GuiHost::showFileProblem(const std::string& caption, const std::string& text,
                              const FileProblem& problem) {
    std::string recording;
    {
        std::lock_guard<std::mutex> lock(problemsMutex_);
        problems_.push_back(problem);
        // Warnings are not held back even while collecting; they are shown at once with the
        // caller's own text.
        if (problem.kind != FileProblem::Kind::warning && collecting_) {
            pending_.push_back(problem);
            return;
        }
        // Copied under the lock so that the box below is shown without holding it; otherwise other
        // threads would be stuck until the user answers.
        recording = recording_;
    }
    if (problem.kind == FileProblem::Kind::warning) {
        showMessage(caption, text);
    } else {
        showMessage(caption, problemLine(recording, problem));
    }
}

bool GuiHost::askRetryFile(const std::string& caption, const std::string& text,
                           const FileProblem& problem) {
    {
        std::lock_guard<std::mutex> lock(problemsMutex_);
        problems_.push_back(problem);
    }
    return askRetry(caption, text);
}

// Switching collecting off shows nothing by itself: what is pending stays until reportFileProblems
// runs.
void GuiHost::collectFileProblems(bool on) {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    collecting_ = on;
}

void GuiHost::reportFileProblems() {
    std::vector<FileProblem> kept;
    std::string recording;
    {
        std::lock_guard<std::mutex> lock(problemsMutex_);
        // Emptying the list here means each held-back problem is considered once. Only one of them
        // is shown, but problems() still returns the others.
        kept.swap(pending_);
        recording = recording_;
    }
    if (kept.empty()) return;
    // The first error says why; "could not be analysed" only when nothing said more.
    const FileProblem* said = nullptr;
    for (const FileProblem& p : kept) {
        if (p.kind == FileProblem::Kind::error) {
            said = &p;
            break;
        }
    }
    if (!said) said = &kept.front();
    // Goes to askWindowThread directly, as showMessage would call back into this function.
    askWindowThread("Error", problemLine(recording, *said), false);
}

std::vector<FileProblem> GuiHost::problems() const {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    return problems_;
}

void GuiHost::clearProblems() {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    problems_.clear();
}

void GuiHost::beep() {
    queue_.run([] { QApplication::beep(); });
}

void GuiHost::reviewModeChanged(ReviewMode mode) {
    queue_.run([this, mode] { control_.showReviewMode(mode); });
}

void GuiHost::drawProgress(const ProgressState& progress) {
    if (progressDrawn) progressDrawn(progress);
    {
        std::lock_guard<std::mutex> lock(progressMutex_);
        // Keeps the newest state only. If 10, 11 and 12 percent arrive before the window thread
        // gets round to it, one update is queued and it shows 12.
        latest_ = {qtext(progress.phaseText), qtext(progress.statusText), progress.percent};
        if (progressPending_) return;  // the posted update will show these texts
        progressPending_ = true;
    }
    queue_.run([this] {
        Progress shown;
        {
            std::lock_guard<std::mutex> lock(progressMutex_);
            shown = latest_;
            // Cleared in the same locked step that copies the texts, so a later change is sure to
            // queue a new update.
            progressPending_ = false;
        }
        control_.showProgress(shown.phase, shown.status, shown.percent);
    });
}

void GuiHost::showControlWindow(bool shown) {
    queue_.run([this, shown] {
        if (shown) {
            control_.showOver(owner_);
        } else {
            control_.hide();
        }
    });
}

void GuiHost::layoutControlButtons(const ProgressState& progress) {
    // Read now, on the calling thread, so the posted call does not refer to `progress` later.
    const bool stepping = progress.stepping.load() != 0;
    queue_.run([this, stepping] { control_.layoutButtons(stepping); });
}

void GuiHost::showRecording(const std::string& path, bool done) {
    {
        std::lock_guard<std::mutex> lock(problemsMutex_);
        // Set at once and not in the posted call, so a problem reported right after this names the
        // new recording.
        recording_ = path;
    }
    queue_.run([this, t = qtext(windowTitle(afterLastSeparator(path), done))] {
        if (owner_) owner_->setWindowTitle(t);
    });
}

void GuiHost::showChosen(const std::string& path, const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(problemsMutex_);
        recording_ = path;
    }
    // Sets the title directly instead of through the queue, so this one must be called on the
    // window thread.
    if (owner_) owner_->setWindowTitle(qtext(windowTitle(name, false)));
}

}  // namespace mv

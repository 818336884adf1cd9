// The desktop program's host: what the core asks of the user interface, carried out on the
// window thread. Calls from the worker are posted to the window thread; message boxes asked for
// by the worker are shown there while the worker waits for the answer. On closing, the window
// thread abandons those waits (the worker gets "Cancel") so that it can end and be joined.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "app/gui/control_window.h"
#include "platform/host.h"

namespace mv {

class GuiHost : public QObject, public Host {
  public:
    // Attaches itself as the core's host until destroyed. Boxes are owned by `owner` (the main
    // window); the worker's progress goes to `control`. Construct on the window thread.
    GuiHost(QWidget* owner, ControlWindow& control);
    ~GuiHost() override;

    void showMessage(const std::string& caption, const std::string& text) override;
    void beep() override;
    void stepButtonsChanged(const std::string& sweeps, const std::string& events) override;
    bool askRetry(const std::string& caption, const std::string& text) override;
    // The box as for showMessage; the problem is also kept in the batch's list.
    void showFileProblem(const std::string& caption, const std::string& text,
                         const FileProblem& problem) override;
    // The Retry/Cancel box; the problem is kept as above.
    bool askRetryFile(const std::string& caption, const std::string& text,
                      const FileProblem& problem) override;
    void drawProgress(const ProgressState& progress) override;
    void showControlWindow(bool shown) override;
    void layoutControlButtons(const ProgressState& progress) override;
    void setTitle(const std::string& title) override;

    // Window thread: closes the box on screen and makes every wait for a box, present and
    // future, return at once with "Cancel". For the program's end.
    void abandonWaits();
    // Runs `f` on the window thread: at once when called there, else queued for it (any
    // thread).
    void onWindowThread(std::function<void()> f);
    // Runs what the worker queued so far, at once (window thread).
    void runQueued();
    // The problems with files said since the last clearProblems (any thread).
    std::vector<FileProblem> problems() const;
    void clearProblems();
    // The box on screen, if any (window thread).
    QMessageBox* currentBox() const { return currentBox_; }
    // Runs after a box has appeared (window thread); the tests answer or close it here.
    std::function<void(QMessageBox&)> boxShown;

  private:
    struct Progress {
        QString phase, status;
        int percent = 0;
    };
    bool event(QEvent* event) override;
    // Shows a box on the window thread and returns whether Retry (or OK) was chosen.
    bool showBox(const QString& caption, const QString& text, bool retry);
    // Asks the window thread for a box and waits for it (worker thread).
    bool askWindowThread(const std::string& caption, const std::string& text, bool retry);

    QWidget* owner_;
    ControlWindow& control_;
    QPointer<QMessageBox> currentBox_;

    std::mutex boxMutex_;
    std::condition_variable boxAnswered_;
    std::atomic<bool> abandoned_{false};

    // Work handed from the worker to the window thread. It passes through this mutex, not
    // only through Qt's event queue, so that the hand-over is visible to the thread checker.
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    bool drainPosted_ = false;

    mutable std::mutex problemsMutex_;
    std::vector<FileProblem> problems_;

    std::mutex progressMutex_;
    Progress latest_;
    bool progressPending_ = false;
};

}  // namespace mv

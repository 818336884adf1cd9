// The desktop program's host: what the core asks of the user interface, carried out on the
// window thread. Calls from the worker go through the window queue (app/gui/window_queue.h);
// message boxes asked for by the worker are shown there while the worker waits for the answer. On
// closing, the window thread abandons those waits (the worker gets "Cancel") so that it can end and
// be joined.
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
#include "app/gui/window_queue.h"
#include "platform/host.h"

namespace mv {

class GuiHost : public QObject, public Host {
  public:
    // Attaches itself as the core's host until destroyed. Boxes are owned by `owner` (the main
    // window); the worker's progress goes to `control`; work from other threads reaches the
    // window thread through `queue`. Construct on the window thread.
    GuiHost(QWidget* owner, ControlWindow& control, WindowQueue& queue);
    ~GuiHost() override;

    void showMessage(const std::string& caption, const std::string& text) override;
    void beep() override;
    void reviewModeChanged(ReviewMode mode) override;
    bool askRetry(const std::string& caption, const std::string& text) override;
    // A problem with a file: kept in the batch's list. While a batch collects them
    // (collectFileProblems), errors wait for reportFileProblems, which says a file's failure in
    // one box; otherwise the box names the file and the reason at once.
    void showFileProblem(const std::string& caption, const std::string& text,
                         const FileProblem& problem) override;
    // The Retry/Cancel box; the problem is kept as above.
    bool askRetryFile(const std::string& caption, const std::string& text,
                      const FileProblem& problem) override;
    void drawProgress(const ProgressState& progress) override;
    void showControlWindow(bool shown) override;
    void layoutControlButtons(const ProgressState& progress) override;
    // The batch's recording: the title names it ("->Done" once done), and problems with files are
    // said against it.
    void showRecording(const std::string& path, bool done) override;
    // The recording the user chose, `path` (empty for none or several), shown as `name` in the
    // title ("(untitled)" when empty): set before its header is read, so that a problem with it is
    // said against it and not against the recording before. Window thread.
    void showChosen(const std::string& path, const std::string& name);

    // While on, errors with files are kept for reportFileProblems instead of shown at once.
    void collectFileProblems(bool on);
    // One box ("Error") for the errors kept since the last call: the file and the first reason,
    // as the console's line says it; nothing when none were kept. Called after each file of a
    // batch, and before any other box so that boxes keep their order. Any thread.
    void reportFileProblems();

    // Window thread: closes the box on screen and makes every wait for a box, present and
    // future, return at once with "Cancel". For the program's end.
    void abandonWaits();
    // The problems with files said since the last clearProblems (any thread).
    std::vector<FileProblem> problems() const;
    void clearProblems();
    // The box on screen, if any (window thread).
    QMessageBox* currentBox() const { return currentBox_; }
    // Runs after a box has appeared (window thread); the tests answer or close it here.
    std::function<void(QMessageBox&)> boxShown;
    // Runs on the drawing thread with each progress drawn, before it is handed on (tests press
    // buttons at a chosen moment of a run here).
    std::function<void(const ProgressState&)> progressDrawn;

  private:
    struct Progress {
        QString phase, status;
        int percent = 0;
    };
    // Shows a box on the window thread and returns whether Retry (or OK) was chosen.
    bool showBox(const QString& caption, const QString& text, bool retry);
    // Asks the window thread for a box and waits for it (worker thread).
    bool askWindowThread(const std::string& caption, const std::string& text, bool retry);

    QWidget* owner_;
    ControlWindow& control_;
    WindowQueue& queue_;
    QPointer<QMessageBox> currentBox_;

    std::mutex boxMutex_;
    std::condition_variable boxAnswered_;
    std::atomic<bool> abandoned_{false};

    mutable std::mutex problemsMutex_;
    std::vector<FileProblem> problems_;
    std::vector<FileProblem> pending_;  // kept for reportFileProblems
    bool collecting_ = false;
    std::string recording_;  // the recording worked on, as the program names it

    std::mutex progressMutex_;
    Progress latest_;
    bool progressPending_ = false;
};

}  // namespace mv

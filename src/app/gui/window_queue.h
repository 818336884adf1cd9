// The one way other threads hand work to the window thread: the batch worker's boxes, titles and
// control-window updates, the live view's repaint requests, the end of a batch or of a quality
// check. Work runs on the window thread in the order it was handed over.
//
// The work passes through this object's mutex, not only through Qt's event queue, so that the
// hand-over is visible to the thread checker.
#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

namespace mv {

class WindowQueue : public QObject {
  public:
    // Runs `f` on the window thread: at once when called there, else queued (any thread).
    void run(std::function<void()> f);
    // Queues `f` for the window thread, also when called there (it then runs after the event
    // being handled). Any thread.
    void post(std::function<void()> f);
    // Runs what was queued so far, at once (window thread).
    void drain();

  protected:
    bool event(QEvent* event) override;

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    bool drainPosted_ = false;
};

// True on the thread the application object lives on.
bool onWindowThreadNow();

}  // namespace mv

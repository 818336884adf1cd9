// The one place where the desktop program meets the core's run: starts a batch on a worker
// thread, cancels it, waits for it. Everything else of the program talks to this interface only,
// so that the way a batch is run can change without touching the windows.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"

namespace mv {

// What to run: the files in order. `singleFile` when the open dialog returned one file whose
// header was read at Open, so that the frame list edited since is kept.
struct BatchRequest {
    std::vector<std::string> files;
    bool singleFile = false;
};

// What the batch did, handed to the end callback.
struct BatchEnd {
    int result = 1;            // the last file's: 1 processed, 0 not opened
    int done = 0;              // files with all their result files
    int failed = 0;            // files not opened or whose results could not be written
    int cancelled = 0;         // files cancelled by the user
    bool interrupted = false;  // stopped before its last file (closing the program)
};

struct BatchThread {
    BatchThread() = default;
    ~BatchThread();  // cancels and joins a batch still running
    BatchThread(const BatchThread&) = delete;
    BatchThread& operator=(const BatchThread&) = delete;

    // Starts the batch unless one runs (returns false then). The live display draws into
    // `canvas` (null: nothing is drawn). `ended` runs on the worker thread as its last act.
    bool start(const BatchRequest& request, Canvas* canvas,
               std::function<void(const BatchEnd&)> ended);
    // The control window's buttons: stores the button and wakes a waiting worker.
    void press(int button);
    // Cancels the file in progress and every file after it; a waiting worker wakes up. The
    // result files of the cancelled file are not left behind.
    void cancel();
    // Waits for the worker to end (after `ended` ran). No-op when none was started.
    void join();
    bool running() const { return running_.load(); }

  private:
    std::thread worker_;
    std::atomic<bool> running_{false};
};

}  // namespace mv

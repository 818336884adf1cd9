/*
 * Runs a batch on one worker thread over the global parameters, progress state and plot. start
 * resets the shared flags and launches the worker; press and cancel reach it through gProgress.
 */
#include "app/gui/batch_thread.h"

#include "detect/live_marks.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "plot/plot_context.h"
#include "recording/progress_state.h"
#include "shell/batch_worker.h"

namespace mv {

BatchThread::~BatchThread() {
    if (worker_.joinable()) {
        cancel();
        join();
    }
}

bool BatchThread::start(const BatchRequest& request, Canvas* canvas,
                        std::function<void(const BatchEnd&)> ended) {
    if (running_.load()) return false;
    // A finished worker stays joinable until joined, and assigning over a joinable std::thread
    // terminates the program.
    if (worker_.joinable()) worker_.join();
    running_.store(true);
    gProgress.interactive = true;
    gProgress.interrupted.store(false);
    gProgress.lastButton.store(0);
    attachCanvas(gPlot, canvas);
    worker_ = std::thread([request, ended = std::move(ended), this] {
        LiveMarks marks(gPlot, gParams);
        BatchSelection selection;
        selection.files = request.files;
        selection.singleFile = request.singleFile;
        BatchOutcome outcome;
        BatchEnd end;
        end.result = runBatch(selection, gParams, gParamDialog, gProgress, gPlot, marks, &outcome);
        for (const FileOutcome& f : outcome.files) {
            if (f.result != 0 && !f.report.cancelled && !f.report.outputFailed) ++end.done;
        }
        end.failed = outcome.failed;
        end.cancelled = outcome.cancelled;
        end.interrupted = outcome.interrupted || gProgress.interrupted.load();
        // Cleared before the callback, so running() is already false inside `ended`. The callback
        // must not call start or join, which would make the thread join itself.
        running_.store(false);
        if (ended) ended(end);
    });
    return true;
}

void BatchThread::press(int button) {
    gProgress.lastButton.store(button);
    gProgress.wakeEvent.signal();
}

void BatchThread::cancel() {
    // Set before the wake-up, so that a worker woken by the button finds the flag.
    gProgress.interrupted.store(true);
    press(kButtonCancel);
}

void BatchThread::join() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace mv

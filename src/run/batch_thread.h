// The batch on a worker thread: the way both programs run a batch.
//
//   BatchThread batch;                               // before the marks: they draw from
//   LiveMarks marks(plot, batch.workerParams(), ...) //   the worker's record
//   batch.start(context, params, selection);         // the worker takes its own copy of params
//   ... batch.pressButton(ControlButton::proceed); batch.requestStop(); batch.waitFor(50ms) ...
//   BatchResult done = batch.join();
//   done.decisions.applyTo(programParams);           // what the program keeps from the run
//
// Thread rules:
// - start(), join() and the destructor are called by one controlling thread (the console's
//   main thread, the desktop program's window thread).
// - From start() until join() returns the worker owns its parameter record (workerParams()),
//   the context's progress texts and percentage, its plot context and its marks; the
//   controller reads and writes none of them, only the progress record's atomics (lastButton,
//   stepping, interrupted) through pressButton() and requestStop().
// - pressButton(), requestStop() and waitFor() may be called from any thread once start() has
//   returned, but not from a signal handler (they lock): a handler sets `progress.interrupted`
//   and the controller calls requestStop() when it sees it.
// - The host's methods and the context's callbacks (frameShown, afterFile) run on the worker.
// - join() returns the outcome and what the run decided (run/run_state.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "params/detect_params.h"
#include "run/batch_worker.h"
#include "run/run_context.h"
#include "run/run_state.h"

namespace mv {

struct BatchResult {
    BatchOutcome outcome;
    RunState decisions;
};

class BatchThread {
  public:
    BatchThread() = default;
    // A batch still running is stopped and joined.
    ~BatchThread();
    BatchThread(const BatchThread&) = delete;
    BatchThread& operator=(const BatchThread&) = delete;

    // Starts `selection` on a new thread in `context` with a copy of `params` taken now;
    // `afterFile` follows each file; `ended` is called on the worker once the batch has ended
    // (waitFor returns true from then on), so that a controller need not poll. The progress
    // record's stop request of an earlier batch is cleared. One batch at a time: returns false
    // while one has not been joined.
    bool start(const RunContext& context, const DetectParams& params, BatchSelection selection,
               AfterFile afterFile = {}, std::function<void()> ended = {});
    // The worker's record (stable for the object's life; the marks may draw from it). Read it
    // on the worker thread, or after join().
    const DetectParams& workerParams() const { return params_; }

    // A control window button (ControlButton::proceed .. ControlButton::cancel): kept for the
    // worker and a waiting review woken.
    void pressButton(ControlButton button);
    // Cancels the current file in whatever phase it is, starts no further file and ends a
    // review wait. Harmless when no batch runs.
    void requestStop();
    // True when no batch is running or it has ended within `timeout`.
    bool waitFor(std::chrono::milliseconds timeout);
    // Waits for the batch to end and hands back what it did.
    BatchResult join();

  private:
    std::optional<RunContext> context_;
    AfterFile afterFile_;
    std::function<void()> endedCallback_;
    DetectParams params_;
    BatchSelection selection_;
    BatchOutcome outcome_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
};

}  // namespace mv

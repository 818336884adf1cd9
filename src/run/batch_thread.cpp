/*
 * Runs a batch on its own thread while a controller steers it through atomics in the progress
 * record. start() fills the members before the thread exists, and the worker works on those
 * copies. running_ and ended_ report the batch's end to waiters, while the thread's joinable state
 * decides whether another batch may start.
 */
#include "run/batch_thread.h"

#include <utility>

namespace mv {

BatchThread::~BatchThread() {
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
}

bool BatchThread::start(const RunContext& context, const DetectParams& params,
                        BatchSelection selection, AfterFile afterFile,
                        std::function<void()> ended) {
    // A finished batch stays joinable until join(), so its outcome cannot be overwritten before it
    // is collected.
    if (thread_.joinable()) return false;
    context_.emplace(context);
    afterFile_ = std::move(afterFile);
    endedCallback_ = std::move(ended);
    params_ = params;
    selection_ = std::move(selection);
    outcome_ = BatchOutcome{};
    // A stop belongs to the batch it was requested for.
    context.progress.interrupted.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = true;
    }
    thread_ = std::thread([this] {
        // The const view selects the runBatch overload that leaves params_ unchanged.
        runBatch(selection_, std::as_const(params_), *context_, &outcome_, afterFile_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        ended_.notify_all();
        if (endedCallback_) endedCallback_();
    });
    return true;
}

void BatchThread::pressButton(ControlButton button) {
    if (!context_) return;
    context_->progress.lastButton.store(button);
    context_->progress.wakeEvent.signal();
}

void BatchThread::requestStop() {
    if (!context_) return;
    context_->progress.interrupted.store(true);
    pressButton(ControlButton::cancel);
}

bool BatchThread::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return !running_; });
}

BatchResult BatchThread::join() {
    if (thread_.joinable()) thread_.join();
    return {outcome_, outcome_.decisions};
}

}  // namespace mv

#include "run/batch_thread.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mv {

BatchThread::~BatchThread() {
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
}

bool BatchThread::start(const RunContext& context, const DetectParams& params,
                        BatchSelection selection, AfterFile afterFile) {
    if (thread_.joinable()) return false;
    context_.emplace(context);
    afterFile_ = std::move(afterFile);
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
        runBatch(selection_, params_, *context_, &outcome_, afterFile_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        ended_.notify_all();
    });
    return true;
}

void BatchThread::pressButton(int button) {
    if (!context_) return;
    context_->progress.lastButton.store(button);
    context_->progress.wakeEvent.signal();
}

void BatchThread::requestStop() {
    if (!context_) return;
    context_->progress.interrupted.store(true);
    pressButton(kButtonCancel);
}

bool BatchThread::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return !running_; });
}

BatchResult BatchThread::join() {
    if (thread_.joinable()) thread_.join();
    return {outcome_, params_};
}

void adoptRunResults(DetectParams& program, const DetectParams& worker) {
    program.autoScaleMode = worker.autoScaleMode;
    std::copy(std::begin(worker.traceMax), std::end(worker.traceMax), std::begin(program.traceMax));
    std::copy(std::begin(worker.traceMin), std::end(worker.traceMin), std::begin(program.traceMin));
    program.diffWindowMs = worker.diffWindowMs;
    program.peakAverageMs = worker.peakAverageMs;
    program.peakSearchMs = worker.peakSearchMs;
    program.typeIIIBaselineMs = worker.typeIIIBaselineMs;
    program.triggerDurationMs = worker.triggerDurationMs;
    program.typeIDeadMs = worker.typeIDeadMs;
    std::memcpy(program.frameList, worker.frameList, sizeof program.frameList);
    program.firstFrame = worker.firstFrame;
    program.lastFrame = worker.lastFrame;
    program.frameLength = worker.frameLength;
    program.fileInfoLoaded = worker.fileInfoLoaded;
    program.sweepDisplay = worker.sweepDisplay;
    program.showTraces = worker.showTraces;
    program.showEvents = worker.showEvents;
}

}  // namespace mv

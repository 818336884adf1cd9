// The record shared by the worker thread and whatever shows progress (the control window of the
// GUI, the console's status line): phase and status texts, the percentage, the last button
// pressed, the stepping flag, the wake-up event and the summary text.
//
// Threads: `lastButton` is written by the user-interface side and read and cleared by the worker,
// so it is atomic; the texts and the percentage are written by the worker only and read by the
// display through Host::drawProgress, which the worker calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/control_buttons.h"

namespace mv {

// Auto-reset event: one signal releases one wait; a signal with no waiter stays set until the
// next wait, which then returns at once.
struct WakeEvent {
    void signal() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            signalled = true;
        }
        cv.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waitsBegun;
        waiting = true;
        waiterCv.notify_all();
        cv.wait(lock, [this] { return signalled; });
        waiting = false;
        signalled = false;
    }
    // Blocks until a wait that began after the previous call's is in progress: a presser that
    // must act while the worker waits (tests) hands over in step with it instead of sleeping.
    void awaitWaiter() {
        std::unique_lock<std::mutex> lock(mutex);
        waiterCv.wait(lock, [this] { return waiting && waitsBegun > waitsSeen; });
        waitsSeen = waitsBegun;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        signalled = false;
    }

    std::mutex mutex;
    std::condition_variable cv;
    bool signalled = false;
    std::condition_variable waiterCv;
    bool waiting = false;
    uint64_t waitsBegun = 0;
    uint64_t waitsSeen = 0;
};

// A signal handler stores into these; that is safe only when they are lock-free.
static_assert(std::atomic<ControlButton>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct ProgressState {
    std::string phaseText;
    std::string statusText;
    std::atomic<ControlButton> lastButton{ControlButton::none};
    std::atomic<int32_t> stepping{0};
    WakeEvent wakeEvent;
    int32_t percent = 0;
    std::string summaryText;
    // True when a user can press the step buttons (the GUI). The console never waits: without a
    // user to press Continue, a wait would never end.
    bool interactive = false;
    // Set (from a signal handler, hence atomic) when the whole batch is to stop: the current
    // file is cancelled in whatever phase it is, and no further file is started.
    std::atomic<bool> interrupted{false};
};

}  // namespace mv

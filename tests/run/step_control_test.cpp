/*
 * Drives StepControl, the point where a run may pause for the user, through every way into and out
 * of its wait. A test sets the switches in a DetectParams, and stepOn converts them to
 * LiveSwitches for the call and back again, so the effect of a button is read from the record.
 * Where a wait is expected, a second thread plays the user through the lastButton and wakeEvent of
 * the shared ProgressState. That thread is joined before lastButton is checked or another press
 * begins.
 */
#include "run/step_control.h"

#include <gtest/gtest.h>

#include <thread>

#include "params/review_mode.h"
#include "support/test_host.h"

namespace mv {
namespace {

// Keeps the modes the host is told of, in order, so that a missing or repeated call shows up in
// the comparison.
struct ModeHost : test::RecordingHost {
    void reviewModeChanged(ReviewMode mode) override { told.push_back(mode); }
    std::vector<ReviewMode> told;
};

// The step point on the switches the rows of `params` hold, written back to them.
int stepOn(Host& host, int stepMode, DetectParams& params, ProgressState& progress) {
    LiveSwitches live = liveSwitchesOf(params);
    const int result = StepControl(host, stepMode, live, progress);
    applyLiveSwitches(params, live);
    return result;
}

// Presses `buttons` one after another from another thread, each once the worker is waiting for
// it (a handshake on the wake event, no timing).
std::thread press(ProgressState& progress, std::vector<ControlButton> buttons) {
    // `buttons` is captured by value because the parameter is gone once press returns, while the
    // thread still runs. `progress` is captured by reference and must outlive the thread, so the
    // caller has to join it.
    return std::thread([&progress, buttons] {
        for (ControlButton b : buttons) {
            // The order matters. A button stored before the worker waits could be taken as one
            // pressed while running, or overwrite the button before it; one stored after the
            // signal could be missed by the woken worker.
            progress.wakeEvent.awaitWaiter();
            progress.lastButton.store(b);
            progress.wakeEvent.signal();
        }
    });
}

// No thread presses anything here, so a wait that should not happen hangs the test instead of
// failing an expectation.
TEST(StepControl, NeverWaitsWithoutSweepDisplayOrOnTheConsole) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.sweepDisplay = 'N';
    params.showTraces = 'Y';
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);

    ProgressState console;  // not interactive
    params.sweepDisplay = 'Y';
    EXPECT_EQ(stepOn(host, 1, params, console), 0);
}

TEST(StepControl, DisplayPressedWhileRunningTogglesTheSweepDisplay) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    // sweepDisplay is 'Y' in a fresh record, so one press gives 'N', and the button is used up.
    progress.lastButton = ControlButton::display;
    EXPECT_EQ(stepOn(host, 0, params, progress), 0);
    EXPECT_EQ(params.sweepDisplay, 'N');
    EXPECT_EQ(progress.lastButton.load(), ControlButton::none);
}

TEST(StepControl, WaitsForContinueOrCancel) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'Y';
    params.showEvents = 'N';
    std::thread t = press(progress, {ControlButton::proceed});
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), ControlButton::none);

    // The first thread is already joined; assigning to a std::thread that is still joinable would
    // end the program. Both buttons return 0, so the caller tells them apart by lastButton:
    // Continue is cleared, Cancel stays.
    t = press(progress, {ControlButton::cancel});
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), ControlButton::cancel);
}

TEST(StepControl, DisplayDuringAWaitIsLostAndTheNextButtonActs) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'Y';
    std::thread t = press(progress, {ControlButton::display, ControlButton::proceed});
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(params.sweepDisplay, 'Y');
}

TEST(StepControl, ReviewButtonsSwitchModesAndTellTheHost) {
    ModeHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'N';
    params.showEvents = 'Y';
    std::thread t = press(progress, {ControlButton::sweeps});
    // A result of 1 means the review mode changed during the wait. Pressing Sweeps goes from event
    // review to sweep review here, and from sweep review to off below.
    EXPECT_EQ(stepOn(host, 1, params, progress), 1);
    t.join();
    EXPECT_EQ(params.showTraces, 'Y');
    EXPECT_EQ(params.showEvents, 'N');
    EXPECT_EQ(host.told, std::vector<ReviewMode>{ReviewMode::bySweep});
    EXPECT_EQ(progress.lastButton.load(), ControlButton::none);

    t = press(progress, {ControlButton::sweeps});
    EXPECT_EQ(stepOn(host, 1, params, progress), 1);
    t.join();
    EXPECT_EQ(params.showTraces, 'N');
    EXPECT_EQ(reviewMode(params), ReviewMode::off);
    EXPECT_EQ(host.told.back(), ReviewMode::off);
}

TEST(StepControl, AStopFromOutsideEndsTheWait) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'Y';
    std::thread t([&progress] {
        progress.wakeEvent.awaitWaiter();
        progress.interrupted.store(true);
        progress.lastButton.store(ControlButton::cancel);
        progress.wakeEvent.signal();
    });
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), ControlButton::cancel);
    // Once stopped, it never waits again.
    EXPECT_EQ(stepOn(host, 1, params, progress), 0);
}

}  // namespace
}  // namespace mv

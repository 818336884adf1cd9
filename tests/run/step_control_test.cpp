#include "run/step_control.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/test_host.h"

namespace mv {
namespace {

struct LabelHost : test::RecordingHost {
    void stepButtonsChanged(const std::string& s, const std::string& e) override {
        sweeps = s;
        events = e;
    }
    std::string sweeps, events;
};

// Presses `buttons` one after another from another thread, each once the worker is waiting for
// it (a handshake on the wake event, no timing).
std::thread press(ProgressState& progress, std::vector<int> buttons) {
    return std::thread([&progress, buttons] {
        for (int b : buttons) {
            progress.wakeEvent.awaitWaiter();
            progress.lastButton.store(b);
            progress.wakeEvent.signal();
        }
    });
}

TEST(StepControl, NeverWaitsWithoutSweepDisplayOrOnTheConsole) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.sweepDisplay = 'N';
    params.showTraces = 'Y';
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);

    ProgressState console;  // not interactive
    params.sweepDisplay = 'Y';
    EXPECT_EQ(StepControl(host, 1, params, console), 0);
}

TEST(StepControl, DisplayPressedWhileRunningTogglesTheSweepDisplay) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.lastButton = kButtonDisplay;
    EXPECT_EQ(StepControl(host, 0, params, progress), 0);
    EXPECT_EQ(params.sweepDisplay, 'N');
    EXPECT_EQ(progress.lastButton.load(), 0);
}

TEST(StepControl, WaitsForContinueOrCancel) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'Y';
    params.showEvents = 'N';
    std::thread t = press(progress, {kButtonContinue});
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), 0);

    t = press(progress, {kButtonCancel});
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), kButtonCancel);
}

TEST(StepControl, DisplayDuringAWaitIsLostAndTheNextButtonActs) {
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'Y';
    std::thread t = press(progress, {kButtonDisplay, kButtonContinue});
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(params.sweepDisplay, 'Y');
}

TEST(StepControl, ReviewButtonsSwitchModesAndRelabel) {
    LabelHost host;
    DetectParams params;
    ProgressState progress;
    progress.interactive = true;
    params.showTraces = 'N';
    params.showEvents = 'Y';
    std::thread t = press(progress, {kButtonSweeps});
    EXPECT_EQ(StepControl(host, 1, params, progress), 1);
    t.join();
    EXPECT_EQ(params.showTraces, 'Y');
    EXPECT_EQ(params.showEvents, 'N');
    EXPECT_EQ(host.sweeps, "&Swps off");
    EXPECT_EQ(host.events, "&Epis on");
    EXPECT_EQ(progress.lastButton.load(), 0);

    t = press(progress, {kButtonSweeps});
    EXPECT_EQ(StepControl(host, 1, params, progress), 1);
    t.join();
    EXPECT_EQ(params.showTraces, 'N');
    EXPECT_EQ(host.sweeps, "&Swps on");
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
        progress.lastButton.store(kButtonCancel);
        progress.wakeEvent.signal();
    });
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);
    t.join();
    EXPECT_EQ(progress.lastButton.load(), kButtonCancel);
    // Once stopped, it never waits again.
    EXPECT_EQ(StepControl(host, 1, params, progress), 0);
}

}  // namespace
}  // namespace mv

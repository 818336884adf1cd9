#include "run/step_control.h"

#include "params/review_mode.h"
#include "platform/host.h"

namespace mv {

namespace {

// Clears `button` from `lastButton`, unless a newer press has replaced it since it was read (a
// Cancel right after Continue must not be lost).
void consume(ProgressState& progress, ControlButton button) {
    progress.lastButton.compare_exchange_strong(button, ControlButton::none);
}

// A review button turns its mode on, or off when it is the mode in effect.
ReviewMode pressedMode(ReviewMode current, ReviewMode button) {
    return current == button ? ReviewMode::off : button;
}

}  // namespace

int StepControl(Host& host, int stepMode, LiveSwitches& live, ProgressState& progress) {
    int result = 0;
    if (progress.lastButton.load() == ControlButton::display) {
        live.sweepDisplay = !live.sweepDisplay;
        consume(progress, ControlButton::display);
    }
    if (!live.sweepDisplay) return 0;
    const bool waitDue = progress.interactive && stepMode != 0 && live.review != ReviewMode::off;
    for (;;) {
        // A stop already requested is not waited for (its wake-up may have been used up).
        if (waitDue && progress.lastButton.load() != ControlButton::cancel &&
            !progress.interrupted.load()) {
            progress.wakeEvent.wait();
        }
        const ControlButton button = progress.lastButton.load();
        if (button == ControlButton::proceed) {
            consume(progress, button);
            break;
        }
        if (button == ControlButton::cancel) break;
        if (button == ControlButton::sweeps || button == ControlButton::events) {
            result = 1;
            const ReviewMode asked =
                button == ControlButton::sweeps ? ReviewMode::bySweep : ReviewMode::byEvent;
            live.review = pressedMode(live.review, asked);
            consume(progress, button);
            host.reviewModeChanged(live.review);
            break;
        }
        // Any other button (Display during a wait) is not acted on: wait again.
        if (!waitDue) break;
    }
    return result;
}

ReviewWait reviewWait(Host& host) {
    return [&host](LiveSwitches& live, ProgressState& progress) {
        if (StepControl(host, 1, live, progress) == 0) return;
        host.drawProgress(progress);
    };
}

}  // namespace mv

#include "run/step_control.h"

#include "platform/host.h"

namespace mv {

namespace {

// Clears `button` from `lastButton`, unless a newer press has replaced it since it was read (a
// Cancel right after Continue must not be lost).
void consume(ProgressState& progress, int button) {
    progress.lastButton.compare_exchange_strong(button, 0);
}

std::string modeLabel(const char* base, char mode) {
    std::string label = base;
    if (mode == 'Y') label.replace(label.rfind("on"), 2, "off");
    return label;
}

}  // namespace

void labelStepButtons(Host& host, const DetectParams& params) {
    host.stepButtonsChanged(modeLabel("&Swps on", params.showTraces),
                            modeLabel("&Epis on", params.showEvents));
}

int StepControl(Host& host, int stepMode, DetectParams& params, ProgressState& progress) {
    int result = 0;
    if (progress.lastButton.load() == kButtonDisplay) {
        params.sweepDisplay = params.sweepDisplay == 'Y' ? 'N' : 'Y';
        consume(progress, kButtonDisplay);
    }
    if (params.sweepDisplay != 'Y') return 0;
    const bool waitDue = progress.interactive && stepMode != 0 &&
                         (params.showTraces == 'Y' || params.showEvents == 'Y');
    for (;;) {
        // A stop already requested is not waited for (its wake-up may have been used up).
        if (waitDue && progress.lastButton.load() != kButtonCancel &&
            !progress.interrupted.load()) {
            progress.wakeEvent.wait();
        }
        const int button = progress.lastButton.load();
        if (button == kButtonContinue) {
            consume(progress, button);
            break;
        }
        if (button == kButtonCancel) break;
        if (button == kButtonSweeps) {
            result = 1;
            if (params.showTraces == 'N') {
                params.showTraces = 'Y';
                params.showEvents = 'N';
            } else {
                params.showTraces = 'N';
            }
        } else if (button == kButtonEvents) {
            result = 1;
            if (params.showEvents == 'N') {
                params.showEvents = 'Y';
                params.showTraces = 'N';
            } else {
                params.showEvents = 'N';
            }
        }
        if (result == 1) {
            consume(progress, button);
            labelStepButtons(host, params);
            break;
        }
        // Any other button (Display during a wait) is not acted on: wait again.
        if (!waitDue) break;
    }
    return result;
}

ReviewWait reviewWait(Host& host) {
    return [&host](DetectParams& params, ProgressState& progress) {
        if (StepControl(host, 1, params, progress) == 0) return;
        host.drawProgress(progress);
    };
}

}  // namespace mv

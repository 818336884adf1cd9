// The worker's step point between frames and after reviewed events: applies the control
// window's buttons and, while the user reviews sweep by sweep or event by event, waits for the
// next button.
#pragma once

#include "params/review_mode.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "plot/live_marks.h"

namespace mv {

// Applies a pending Display press (toggles the sweep display), then, with the sweep display on,
// `stepMode` non-zero, a review mode on and an interactive progress display, waits on the wake
// event until Continue, Cancel or a review-mode button. A review-mode button switches the mode
// and tells the host (Host::reviewModeChanged). Returns 1 when the review mode changed, else 0.
// Cancel is left in `lastButton` for the caller. Runs on the worker thread.
int StepControl(Host& host, int stepMode, LiveSwitches& live, ProgressState& progress);

// The wait of the event-by-event review for the live marks: StepControl with step mode 1, and
// the progress display redrawn when a review mode changed.
ReviewWait reviewWait(Host& host);

}  // namespace mv

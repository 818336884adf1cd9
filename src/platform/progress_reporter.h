// The progress of a phase that works through a number of rows or frames: the percentage of the
// i-th of n is i x 100 / n rounded up from .1, and the display is redrawn only when it has grown,
// with the status text the phase gives for that moment.
#pragma once

#include <string>
#include <utility>

#include "platform/host.h"
#include "platform/progress_state.h"

namespace mv {

class ProgressReporter {
  public:
    // `shown` is the percentage taken as already shown (-1: the first step shows 0 %).
    ProgressReporter(Host& host, ProgressState& progress, int total, int shown = -1)
        : host_(host), progress_(progress), total_(total), shown_(shown) {}

    // Item `done` of the total: when its percentage grew, `status()` becomes the status text and
    // the display is redrawn. Returns whether it was.
    template <class StatusText>
    bool step(int done, StatusText&& status) {
        const int percent = static_cast<int>(done * 100.0 / total_ + 0.9);
        if (percent <= shown_) return false;
        progress_.statusText = std::forward<StatusText>(status)();
        progress_.percent = percent;
        host_.drawProgress(progress_);
        shown_ = percent;
        return true;
    }
    // The next step redraws whatever its percentage (the status text's wording changed).
    void redrawNext() { shown_ = -1; }

  private:
    Host& host_;
    ProgressState& progress_;
    int total_;
    int shown_;
};

}  // namespace mv

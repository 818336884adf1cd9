// What the user can ask of a running batch through the control window (or a key standing in for
// it), and how a run with the sweep display on is reviewed. The window's look and labels belong
// to the desktop program.
#pragma once

#include <cstdint>

namespace mv {

enum class ControlButton : int32_t {
    none,
    proceed,  // go on to the next frame or event of a review
    sweeps,   // review frame by frame, or stop doing so
    events,   // review event by event, or stop doing so
    display,  // sweep display on or off
    cancel,
};

// How the user steps through a run with the sweep display on.
enum class ReviewMode { off, bySweep, byEvent };

}  // namespace mv

// What a run decides on its own while the parameter record is only read: its own copy of the
// record (the time parameters clamped to the sample interval, the scaling mode and the display
// limits autoscaling found, the frame length and frame list of the last recording's header) and
// the switches the user works while it goes (display, review mode). The run owns it and hands it
// back; a batch carries it from file to file; BatchThread::join() returns it, and the program
// adopts what the run decided, or not.
#pragma once

#include "params/detect_params.h"
#include "params/review_mode.h"

namespace mv {

struct RunState {
    DetectParams params;  // the run's own record
    LiveSwitches live;    // the switches as the user left them

    // The state a run starts from: `record` and its switches.
    static RunState of(const DetectParams& record);

    // Writes what the run decided into `program`: the members of the record a run changes (one
    // list, in run_state.cpp) and the switches; everything else in it stays as the user set it.
    void applyTo(DetectParams& program) const;
    // Writes it into a record as a run that worked on it would have left it: applyTo, and the
    // review rows made one (a record with both on ran by sweep).
    void writeBackTo(DetectParams& worker) const;
};

}  // namespace mv

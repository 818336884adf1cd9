// What a program keeps for its whole life, the same in the console and the desktop program: the
// parameter record with its table and dialog descriptor (what the settings, parameter files, the
// command line and the dialogs edit), the shell's state, the progress record and the plot
// context. Created once in main and passed to whatever needs it. Not copyable: the table points
// into the record. A batch runs on its own copy of the record (run/batch_thread.h) and the
// program adopts what the run decided when it has been joined.
#pragma once

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_table.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "shell/shell_state.h"

namespace mv {

struct ProgramState {
    ProgramState() = default;
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    DetectParams params;
    ParamEntry table[kParamRows];
    PageLayout pages;
    DialogSpec dialog;
    ShellState shell;
    ProgressState progress;
    PlotContext plot;
};

}  // namespace mv

// The console program's own instances, created once in main and passed to whatever needs them:
// the parameter record with its table and dialog descriptor (the record the user's settings,
// parameter files and --set write), the shell's state, the progress record and the plot
// context. A batch runs on its own copy of the record (BatchThread) and the program adopts what
// the run decided afterwards.
#pragma once

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "shell/shell_state.h"

namespace mv {

struct Program {
    DetectParams params;
    ParamEntry table[kParamRows];
    PageLayout pages;
    DialogSpec dialog;
    ShellState shell;
    ProgressState progress;
    PlotContext plot;
    // Says what goes wrong before the console's own host exists (the settings read at start).
    StderrHost startHost;
};

}  // namespace mv

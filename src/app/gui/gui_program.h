// The desktop program's own instances, created once in main and handed to the main window: the
// parameter record with its table and dialog descriptor (what the dialogs, parameter files and
// settings edit), the shell's state, the progress record and the plot context the live display
// draws through. A batch runs on its own copy of the record (BatchThread) and the window adopts
// what the run decided when it has been joined; while it runs the window thread touches only the
// progress record's atomics and the plot context's client size.
#pragma once

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_table.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "shell/shell_state.h"

namespace mv {

struct GuiProgram {
    GuiProgram() {
        progress.phaseText = "Detecting PSCs";
        progress.showStatus = 1;
        progress.fontHeight = 10;
        progress.interactive = true;
    }
    GuiProgram(const GuiProgram&) = delete;
    GuiProgram& operator=(const GuiProgram&) = delete;

    DetectParams params;
    ParamEntry table[kParamRows];
    PageLayout pages;
    DialogSpec dialog;
    ShellState shell;
    ProgressState progress;
    PlotContext plot;
};

}  // namespace mv

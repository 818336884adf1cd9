// The desktop program's state (shell/program_state.h), created once in main and handed to the
// main window, with the control window's start values; the plot context is what the live display
// draws through. A batch runs on its own copy of the record (BatchThread) and the window adopts
// what the run decided when it has been joined; while it runs the window thread touches only the
// progress record's atomics and the plot context's client size.
#pragma once

#include "app/gui/dialogs/dialog_look.h"
#include "shell/program_state.h"

namespace mv {

struct GuiProgram : ProgramState {
    // How the parameter dialog shows; its size follows the font size the settings give.
    DialogLook dialogLook = paramDialogLook(13);
    GuiDialog paramDialog() { return {dialog, dialogLook}; }

    GuiProgram() {
        progress.phaseText = "Detecting PSCs";
        progress.interactive = true;
    }
};

}  // namespace mv

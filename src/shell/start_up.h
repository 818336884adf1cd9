// What the program does once at start, before any window or run: the parameter table over the
// parameter record, the parameter dialog's descriptor, and the settings file read and written
// back (which creates it on first start).
#pragma once

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_table.h"
#include "platform/host.h"
#include "shell/program_state.h"
#include "shell/shell_state.h"

namespace mv {

// In this order: empties the frame list; sets the data
// directory to ~/lab; builds the parameter table over `params`; gives `dialog` the parameter
// dialog's settings ("comic sans ms" 13, mode 'H', parameter files in ~/labparms); reads the
// settings file if it exists (an empty font becomes "comic sans ms", a font size of 0 becomes
// 13); writes all settings back. Failures are shown in `host`'s error box and the program
// goes on with what it has; returns 1 when everything succeeded, else 0. An existing settings file
// that cannot be read is left untouched.
int startUp(ShellState& shell, DetectParams& params, DialogSpec& dialog,
            ParamEntry (&table)[kParamRows], PageLayout& pages, Host& host);

// The same for a program's state (its shell state, record, dialog descriptor and table).
int startUp(ProgramState& program, Host& host);

}  // namespace mv

// The parameter dialog as the Edit command runs it: one function, so that the generated dialog
// can take the place of the stand-in below.
#pragma once

#include <QWidget>

#include "params/dialog_descriptor.h"

namespace mv {

// Dialog results, as `DialogSpec::result` holds them.
inline constexpr int kDialogOk = 0;
inline constexpr int kDialogCancel = 1;
inline constexpr int kDialogGo = -1;
inline constexpr int kDialogOpen = -2;

// Runs the parameter dialog over `dialog` and returns its result (also left in
// `dialog.result`). The stand-in edits nothing: it offers Go (the default), Open and Cancel.
int runParameterDialog(QWidget* parent, DialogSpec& dialog);

}  // namespace mv

// The generated parameter dialogs of the desktop program: the tabbed parameter dialog (Edit),
// Preferences, and reading and saving parameter files. Everything runs on the GUI thread and
// edits the variables that the descriptor's table rows stand for; message boxes, beeps and file
// choosers go through `services`, so a test can watch and answer them.
#pragma once

#include "app/gui/dialogs/dialog_look.h"
#include "app/gui/dialogs/dialog_services.h"
#include "shell/shell_state.h"

class QWidget;

namespace mv {

// Results of a generated dialog, also left in descriptor.look.result.
inline constexpr int kDialogOk = 0;      // OK or Exit
inline constexpr int kDialogGo = -1;     // Go: start the analysis run
inline constexpr int kDialogOpen = -2;   // Open: run the Open command
inline constexpr int kDialogCancel = 1;  // Cancel or Escape: the values of the opening restored

// Shows the dialog generated from `descriptor` and the table and pages it points to
// (descriptor.settings.table, descriptor.settings.pages) modally over `owner` and returns how it ended.
// descriptor.look.currentPage is the page it opens on and, afterwards, the page shown last; the
// title is descriptor.look.caption and " - " + descriptor.look.currentFileName when that is set. In
// modes 'H' and 'N' the dialog stands on its own (task- bar entry, minimize button); the caller
// hides and shows the main window.
int runParamDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services);

struct EditOutcome {
    int result = kDialogOk;
    // "Frame length (samples)" or "Override Frame Length (~gap free)?" changed: the recording's
    // geometry must be read again (examineRecording on the first selected file).
    bool geometryChanged = false;
};

// The Edit command's dialog: runParamDialog on the parameter dialog's descriptor, telling whether
// the frame geometry rows changed. Hiding, showing and quitting by main-window mode stay with the
// caller.
EditOutcome runEditDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services);

// The Preferences dialog ("Quillon Preferences"): edits the message-box and status-box flags,
// the main-window mode (On or HideInEdit), the dialog font and its size in `paramDescriptor` and
// the results folder (shell.resultsFolder), then saves all settings to shell.settingsPath (a failure is shown in the "Error" box). Invalid
// values only beep; Cancel restores. Gives the focus back to `owner`. Returns the dialog's result.
int runPreferences(QWidget* owner, const GuiDialog& paramDescriptor, ShellState& shell,
                   DialogServices& services);

// Once at start-up: creates descriptor.settings.paramDirectory (~/labparms) when it is missing. Reports
// "Could not create parameter file space" in the "Exiting on error" box when it cannot be made; the
// program goes on. Returns 1 when the directory exists afterwards, else 0.
int prepareParamFiles(const GuiDialog& descriptor, DialogServices& services);

// The filter of the parameter-file choosers: "MORVELAN Files (*.MVL)".
QString paramFileFilter(const GuiDialog& descriptor);

// Shortens descriptor.settings.paramDirectory, one folder at a time, to the nearest folder that exists.
void walkUpParamDirectory(const GuiDialog& descriptor);

// The Read command: lets the user choose an existing parameter file (starting in
// descriptor.settings.paramDirectory, walked up) and reads its [Parameters] section into the rows;
// descriptor.look.currentFileName becomes its name without folder and extension. Returns 1 when a
// file was read, 0 when cancelled or failed (the failure shown in the "Error" box).
int readParamFile(QWidget* owner, const GuiDialog& descriptor, DialogServices& services);

// The Save command: proposes descriptor.look.currentFileName, adds ".mvl" to a name without
// extension, writes every row into the file's [Parameters] section (keeping its other contents) and
// sets descriptor.look.currentFileName. Returns 1 when written, 0 when cancelled or failed (shown
// as for Read).
int saveParamFile(QWidget* owner, const GuiDialog& descriptor, DialogServices& services);

}  // namespace mv

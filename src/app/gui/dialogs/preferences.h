// The Preferences dialog's own descriptor and five-row table over fields of the parameter dialog's
// descriptor. runPreferences builds one and runs it; it is exposed for tests and pictures.
#pragma once

#include "app/gui/dialogs/dialog_look.h"

namespace mv {

inline constexpr int kPreferenceRows = 6;
inline constexpr int kResultsFolderSize = 260;

struct PreferencesSpec {
    ParamEntry rows[kPreferenceRows];
    // The "Results Folder" row's text (ShellState::resultsFolder while the dialog is up).
    char resultsFolder[kResultsFolderSize] = {};
    PageLayout pages;
    DialogSpec settings;
    DialogLook look;
    GuiDialog dialog() { return {settings, look}; }
};

// Fills `prefs` over `paramDescriptor`: "Annoying Error Messages?" (errorBoxes), "Status upon
// completion?" (statusBoxOn), "MainWindow:On,HideInEdit" (mainWindowMode, letters "OH"),
// "Dialog Font" (fontName), "Dialog Font Size" (fontSize) and "Results Folder" (the text
// prefs.resultsFolder, empty: beside each recording), on one page; caption
// the parameter dialog's caption + " Preferences", font size 13 in its face, OK and Cancel only.
// `prefs` must stay where it is while its dialog is used (its table points into it).
void buildPreferences(PreferencesSpec& prefs, const GuiDialog& paramDescriptor);

}  // namespace mv

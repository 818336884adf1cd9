// The Preferences dialog's own descriptor and five-row table over fields of the parameter dialog's
// descriptor. runPreferences builds one and runs it; it is exposed for tests and pictures.
#pragma once

#include "params/dialog_descriptor.h"

namespace mv {

inline constexpr int kPreferenceRows = 5;

struct PreferencesSpec {
    ParamEntry rows[kPreferenceRows];
    PageLayout pages;
    DialogSpec descriptor;
};

// Fills `prefs` over `paramDescriptor`: "Annoying Error Messages?" (errorBoxes), "Status upon
// completion?" (statusBoxOn), "MainWindow:On,HideInEdit" (mainWindowMode, letters "OH"),
// "Dialog Font" (fontName) and "Dialog Font Size" (fontSize), on one page; caption
// paramDescriptor.caption + " Preferences", font size 13 in paramDescriptor's face, OK and Cancel
// only. `prefs` must stay where it is while its descriptor is used (the descriptor points into it).
void buildPreferences(PreferencesSpec& prefs, DialogSpec& paramDescriptor);

}  // namespace mv

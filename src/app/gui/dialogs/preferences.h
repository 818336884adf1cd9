// The Preferences dialog's own spec and five-row table over fields of the parameter dialog's
// spec. runPreferences builds one and runs it; it is exposed for tests and pictures.
#pragma once

#include "params/dialog_descriptor.h"

namespace mv {

inline constexpr int kPreferenceRows = 5;

struct PreferencesSpec {
    ParamEntry rows[kPreferenceRows];
    PageLayout pages;
    DialogSpec spec;
};

// Fills `prefs` over `paramSpec`: "Annoying Error Messages?" (errorBoxes), "Status upon
// completion?" (statusBoxOn), "MainWindow:On,HideInEdit" (mainWindowMode, letters "OH"),
// "Dialog Font" (fontName) and "Dialog Font Size" (fontSize), on one page; caption
// paramSpec.caption + " Preferences", font size 13 in paramSpec's face, OK and Cancel only.
// `prefs` must stay where it is while its spec is used (the spec points into it).
void buildPreferences(PreferencesSpec& prefs, DialogSpec& paramSpec);

}  // namespace mv

#include <QWidget>
#include <cstring>

#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/dialogs/preferences.h"
#include "shell/settings.h"

namespace mv {

namespace {

ParamEntry onOffRow(int32_t& flag, const char* label) {
    ParamEntry e;
    e.value = &flag;
    e.typeFlags = PT_ONOFF;
    e.label = label;
    return e;
}

// The preferences' own table: its rows stand for fields of the parameter dialog's spec.
void buildPreferenceRows(DialogSpec& paramSpec, ParamEntry (&rows)[kPreferenceRows]) {
    rows[0] = onOffRow(paramSpec.errorBoxes, "Annoying Error Messages?");
    rows[1] = onOffRow(paramSpec.statusBoxOn, "Status upon completion?");
    rows[2].value = &paramSpec.mainWindowMode;
    rows[2].choices = "OH";
    rows[2].typeFlags = PT_CHOICE;
    rows[2].label = "MainWindow:On,HideInEdit";
    rows[3].value = paramSpec.fontName;
    rows[3].typeFlags = PT_TEXT;
    rows[3].label = "Dialog Font";
    rows[3].textCapacity = kFontNameSize;
    rows[4].value = &paramSpec.fontSize;
    rows[4].typeFlags = PT_INT;
    rows[4].label = "Dialog Font Size";
}

}  // namespace

void buildPreferences(PreferencesSpec& prefs, DialogSpec& paramSpec) {
    buildPreferenceRows(paramSpec, prefs.rows);
    prefs.pages = PageLayout{};
    prefs.pages.pageSizes[0] = 1;
    prefs.pages.pageSizes[1] = kPreferenceRows;

    DialogSpec& spec = prefs.spec;
    spec = DialogSpec{};  // the library defaults, then this dialog's own settings
    spec.caption = paramSpec.caption + " Preferences";
    spec.fontSize = 13;
    std::memcpy(spec.fontName, paramSpec.fontName, kFontNameSize);
    spec.fontName[kFontNameSize - 1] = '\0';
    spec.dlgX = 70;
    spec.dlgY = 10;
    spec.dlgWidth = 180;
    spec.dlgHeight = 350;
    spec.valueLeftPct = 5;
    spec.valueWidthPct = 45;
    spec.labelLeftPct = 52;
    spec.labelWidthPct = 43;
    spec.goButton = 0;
    spec.openButton = 0;
    spec.mainWindowMode = 'O';
    spec.errorBoxes = 0;  // invalid values only beep
    spec.table = prefs.rows;
    spec.pages = &prefs.pages;
}

int runPreferences(QWidget* owner, DialogSpec& paramSpec, const ShellState& shell,
                   DialogServices& services) {
    PreferencesSpec prefs;
    buildPreferences(prefs, paramSpec);
    const int result = runParamDialog(owner, prefs.spec, services);
    std::string error;
    if (!saveAllSettings(shell, paramSpec, &error)) {
        services.message(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    if (owner) owner->activateWindow();
    return result;
}

}  // namespace mv

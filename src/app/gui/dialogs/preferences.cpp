#include <QWidget>
#include <cstring>

#include "app/gui/dialogs/param_dialogs.h"
#include "shell/settings.h"

namespace mv {

namespace {

constexpr int kPreferenceRows = 5;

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

int runPreferences(QWidget* owner, DialogSpec& paramSpec, const ShellState& shell,
                   DialogServices& services) {
    ParamEntry rows[kPreferenceRows];
    buildPreferenceRows(paramSpec, rows);
    PageLayout pages;
    pages.pageSizes[0] = 1;
    pages.pageSizes[1] = kPreferenceRows;

    DialogSpec prefs;  // the library defaults, then this dialog's own settings
    prefs.caption = paramSpec.caption + " Preferences";
    prefs.fontSize = 13;
    std::memcpy(prefs.fontName, paramSpec.fontName, kFontNameSize);
    prefs.fontName[kFontNameSize - 1] = '\0';
    prefs.dlgX = 70;
    prefs.dlgY = 10;
    prefs.dlgWidth = 180;
    prefs.dlgHeight = 350;
    prefs.valueLeftPct = 5;
    prefs.valueWidthPct = 45;
    prefs.labelLeftPct = 52;
    prefs.labelWidthPct = 43;
    prefs.goButton = 0;
    prefs.openButton = 0;
    prefs.mainWindowMode = 'O';
    prefs.errorBoxes = 0;  // invalid values only beep
    prefs.table = rows;
    prefs.pages = &pages;

    const int result = runParamDialog(owner, prefs, services);
    std::string error;
    if (!saveAllSettings(shell, paramSpec, &error)) {
        services.message(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    if (owner) owner->activateWindow();
    return result;
}

}  // namespace mv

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

// The preferences' own table: its rows stand for fields of the parameter dialog's descriptor.
void buildPreferenceRows(DialogSpec& paramDescriptor, ParamEntry (&rows)[kPreferenceRows]) {
    rows[0] = onOffRow(paramDescriptor.errorBoxes, "Annoying Error Messages?");
    rows[1] = onOffRow(paramDescriptor.statusBoxOn, "Status upon completion?");
    rows[2].value = &paramDescriptor.mainWindowMode;
    rows[2].choices = "OH";
    rows[2].typeFlags = PT_CHOICE;
    rows[2].label = "MainWindow:On,HideInEdit";
    rows[3].value = paramDescriptor.fontName;
    rows[3].typeFlags = PT_TEXT;
    rows[3].label = "Dialog Font";
    rows[3].textCapacity = kFontNameSize;
    rows[4].value = &paramDescriptor.fontSize;
    rows[4].typeFlags = PT_INT;
    rows[4].label = "Dialog Font Size";
}

}  // namespace

void buildPreferences(PreferencesSpec& prefs, DialogSpec& paramDescriptor) {
    buildPreferenceRows(paramDescriptor, prefs.rows);
    prefs.pages = PageLayout{};
    prefs.pages.pageSizes[0] = 1;
    prefs.pages.pageSizes[1] = kPreferenceRows;

    DialogSpec& descriptor = prefs.descriptor;
    descriptor = DialogSpec{};  // the library defaults, then this dialog's own settings
    descriptor.caption = paramDescriptor.caption + " Preferences";
    descriptor.fontSize = 13;
    std::memcpy(descriptor.fontName, paramDescriptor.fontName, kFontNameSize);
    descriptor.fontName[kFontNameSize - 1] = '\0';
    descriptor.dlgX = 70;
    descriptor.dlgY = 10;
    descriptor.dlgWidth = 180;
    descriptor.dlgHeight = 350;
    descriptor.valueLeftPct = 5;
    descriptor.valueWidthPct = 45;
    descriptor.labelLeftPct = 52;
    descriptor.labelWidthPct = 43;
    descriptor.goButton = 0;
    descriptor.openButton = 0;
    descriptor.mainWindowMode = 'O';
    descriptor.errorBoxes = 0;  // invalid values only beep
    descriptor.table = prefs.rows;
    descriptor.pages = &prefs.pages;
}

int runPreferences(QWidget* owner, DialogSpec& paramDescriptor, const ShellState& shell,
                   DialogServices& services) {
    PreferencesSpec prefs;
    buildPreferences(prefs, paramDescriptor);
    const int result = runParamDialog(owner, prefs.descriptor, services);
    std::string error;
    if (!saveAllSettings(shell, paramDescriptor, &error)) {
        services.message(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    if (owner) owner->activateWindow();
    return result;
}

}  // namespace mv

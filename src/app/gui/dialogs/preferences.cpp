/*
 * Builds and runs a small dialog that edits settings belonging to the parameter dialog. Five of
 * its rows point straight at the parameter dialog's fields, so a stored value lands there with no
 * copying back; the sixth edits a text buffer inside the PreferencesSpec, which is filled from the
 * shell state before the dialog and read back after it. The dialog's own look and settings are
 * kept apart in the same spec, so changing them leaves the parameter dialog alone. The spec has to
 * outlive the dialog.
 */
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/dialogs/preferences.h"
#include "shell/settings.h"

namespace mv {

namespace {

// The row keeps the address of `flag`, so the reference must be to a lasting field and not to a
// temporary.
ParamEntry onOffRow(int32_t& flag, const char* label) {
    ParamEntry e;
    e.value = &flag;
    e.typeFlags = PT_ONOFF;
    e.label = label;
    return e;
}

// The preferences' own table: its rows stand for fields of the parameter dialog's descriptor.
void buildPreferenceRows(const GuiDialog& paramDescriptor, ParamEntry (&rows)[kPreferenceRows]) {
    // The indices fix the order in which the rows stand in the table, which is also what the page
    // layout counts.
    rows[0] = onOffRow(paramDescriptor.settings.errorBoxes, "Annoying Error Messages?");
    rows[1] = onOffRow(paramDescriptor.settings.statusBoxOn, "Status upon completion?");
    rows[2].value = &paramDescriptor.settings.mainWindowMode;
    rows[2].choices = "OH";
    rows[2].typeFlags = PT_CHOICE;
    rows[2].label = "MainWindow:On,HideInEdit";
    rows[3].value = paramDescriptor.settings.fontName;
    rows[3].typeFlags = PT_TEXT;
    rows[3].label = "Dialog Font";
    // The size of the whole array, terminator included.
    rows[3].textCapacity = kFontNameSize;
    rows[4].value = &paramDescriptor.settings.fontSize;
    rows[4].typeFlags = PT_INT;
    rows[4].label = "Dialog Font Size";
}

// Set apart from the other rows because its value lies in `prefs` itself: copying or moving the
// spec afterwards would leave this pointer aimed at the old buffer.
void resultsFolderRow(PreferencesSpec& prefs) {
    ParamEntry& row = prefs.rows[5];
    row.value = prefs.resultsFolder;
    row.typeFlags = PT_TEXT;
    row.label = "Results Folder (empty: beside each recording)";
    row.textCapacity = kResultsFolderSize;
}

}  // namespace

void buildPreferences(PreferencesSpec& prefs, const GuiDialog& paramDescriptor) {
    buildPreferenceRows(paramDescriptor, prefs.rows);
    resultsFolderRow(prefs);
    prefs.pages = PageLayout{};
    // One page that takes in the whole table; a further row needs only a larger kPreferenceRows.
    prefs.pages.pageSizes[0] = 1;
    prefs.pages.pageSizes[1] = kPreferenceRows;

    prefs.settings = DialogSpec{};  // the library defaults, then this dialog's own settings
    prefs.look = DialogLook{};
    // Const, yet the assignments below go through it into prefs.settings and prefs.look: the
    // descriptor refers to these parts and holds no copies. Resetting them above therefore has to
    // come first.
    const GuiDialog descriptor = prefs.dialog();
    descriptor.look.caption = paramDescriptor.look.caption + " Preferences";
    descriptor.settings.fontSize = 13;
    // Copies the full array and then forces a terminator, so even a name that fills the source
    // ends within the buffer.
    std::memcpy(descriptor.settings.fontName, paramDescriptor.settings.fontName, kFontNameSize);
    descriptor.settings.fontName[kFontNameSize - 1] = '\0';
    descriptor.look.dlgX = 70;
    descriptor.look.dlgY = 10;
    descriptor.look.dlgWidth = 180;
    descriptor.look.dlgHeight = 350;
    descriptor.look.valueLeftPct = 5;
    descriptor.look.valueWidthPct = 45;
    descriptor.look.labelLeftPct = 52;
    descriptor.look.labelWidthPct = 43;
    descriptor.look.goButton = 0;
    descriptor.look.openButton = 0;
    descriptor.settings.mainWindowMode = 'O';
    descriptor.settings.errorBoxes = 0;  // invalid values only beep
    descriptor.settings.table = prefs.rows;
    descriptor.settings.pages = &prefs.pages;
}

int runPreferences(QWidget* owner, const GuiDialog& paramDescriptor, ShellState& shell,
                   DialogServices& services) {
    PreferencesSpec prefs;
    buildPreferences(prefs, paramDescriptor);
    // Leaves the last byte untouched. The buffer starts zeroed, so the copied text is terminated
    // without a further write: at most 259 bytes of the 260 are used.
    const std::size_t kept = std::min(shell.resultsFolder.size(), sizeof prefs.resultsFolder - 1);
    std::memcpy(prefs.resultsFolder, shell.resultsFolder.data(), kept);
    const int result = runParamDialog(owner, prefs.dialog(), services);
    // The copy back and the save below are done whatever the dialog returned, and the copy comes
    // first so that the saved shell state has the folder from the buffer.
    shell.resultsFolder = prefs.resultsFolder;
    std::string error;
    // A failed save is reported to the user but does not change the returned dialog result.
    if (!saveAllSettings(shell, paramDescriptor.settings, &error)) {
        services.message(nullptr, QStringLiteral("Error"), QString::fromStdString(error));
    }
    if (owner) owner->activateWindow();
    return result;
}

}  // namespace mv

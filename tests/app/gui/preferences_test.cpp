// Preferences: five rows over the parameter dialog's settings, saved to the settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "dialog_fixture.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

// Runs the preferences dialog modally over the settings of a parameter dialog's descriptor, then
// looks at those settings and at the settings file. whenUp comes first and queues the work on the
// controls, runPreferences then opens the dialog and returns its result, and setting reads a key
// back from disk. An absent key comes back as "(missing)", so a file that was not written fails
// with a readable text. The rows are numbered 0 to 4: error boxes, status box, main window mode,
// font name and font size.
std::string setting(const std::string& path, const char* section, const char* key) {
    IniFile ini;
    readIniFile(path, ini, nullptr);
    return iniValue(ini, section, key).value_or("(missing)");
}

void whenUp(std::function<void(ParamDialog&)> act) {
    // Captures act by value because whenUp has returned by the time the timer fires. Whatever act
    // itself captured by reference has to live until runPreferences returns.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<ParamDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

TEST(Preferences, ChangesReachTheSettingsFile) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    ShellState shell;
    shell.settingsPath = dir.file("MORVELAN.ini");
    shell.dataDirectory = "/data/lab";
    RecordingServices services;
    whenUp([](ParamDialog& d) {
        EXPECT_EQ(d.titleText(), "Quillon Preferences");
        EXPECT_FALSE(d.button(kGoId)->isVisible());
        EXPECT_FALSE(d.button(kMinimizeId)->isVisible());
        qobject_cast<QCheckBox*>(d.valueControl(0))->setChecked(true);
        qobject_cast<QCheckBox*>(d.valueControl(1))->setChecked(true);
        // Row 2 is a choice, so it is set through one of its radio buttons; this one stores 'O'.
        d.findChild<QRadioButton*>("option41011")->setChecked(true);  // On
        typeInto(d.valueControl(3), "DejaVu Serif");
        typeInto(d.valueControl(4), "20");
        // In the parameter dialog the same key means Go, a button hidden here.
        QTest::keyClick(d.valueControl(4), Qt::Key_Return);  // Enter is OK here
    });
    EXPECT_EQ(runPreferences(nullptr, s->descriptor, shell, services), kDialogOk);
    EXPECT_EQ(s->descriptor.settings.errorBoxes, 1);
    EXPECT_EQ(s->descriptor.settings.statusBoxOn, 1);
    EXPECT_EQ(s->descriptor.settings.mainWindowMode, 'O');
    EXPECT_STREQ(s->descriptor.settings.fontName, "DejaVu Serif");
    EXPECT_EQ(s->descriptor.settings.fontSize, 20);
    EXPECT_EQ(setting(shell.settingsPath, "General", "MessageBox"), "1");
    EXPECT_EQ(setting(shell.settingsPath, "General", "StatusBoxOn"), "1");
    EXPECT_EQ(setting(shell.settingsPath, "General", "MainWindow"), "O");
    EXPECT_EQ(setting(shell.settingsPath, "General", "Font"), "DejaVu Serif");
    EXPECT_EQ(setting(shell.settingsPath, "General", "Font size"), "20");
    // More than the five rows is written: the data folder comes from the shell state, and the last
    // check reads a value from the parameter table.
    EXPECT_EQ(setting(shell.settingsPath, "General", "Data Directory"), "/data/lab");
    EXPECT_EQ(setting(shell.settingsPath, "Parameters", "Frame length (samples)"), "2048");
}

TEST(Preferences, CancelRestoresAndInvalidValuesOnlyBeep) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.errorBoxes = 1;  // the parameter dialog's boxes; Preferences only beep
    ShellState shell;
    shell.settingsPath = dir.file("MORVELAN.ini");
    RecordingServices services;
    whenUp([&](ParamDialog& d) {
        showActive(d);
        typeInto(d.valueControl(4), "big");
        // Moving the focus makes the dialog check the text, beep and put 13 back. That is the one
        // beep counted below; Escape must not add another.
        moveFocus(d.valueControl(3));
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.valueControl(4))->text(), "13");
        typeInto(d.valueControl(3), "Courier");
        qobject_cast<QCheckBox*>(d.valueControl(0))->setChecked(false);
        QTest::keyClick(d.valueControl(3), Qt::Key_Escape);
    });
    EXPECT_EQ(runPreferences(nullptr, s->descriptor, shell, services), kDialogCancel);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 1);
    EXPECT_STREQ(s->descriptor.settings.fontName, "comic sans ms");
    EXPECT_EQ(s->descriptor.settings.fontSize, 13);
    EXPECT_EQ(s->descriptor.settings.errorBoxes, 1);
    // The file is written after a Cancel too, with the restored values. Without that write the key
    // would read as "(missing)".
    EXPECT_EQ(setting(shell.settingsPath, "General", "Font"), "comic sans ms");
}

TEST(Preferences, ModeNOffersNoChoiceAndKeepsIt) {
    TempDir dir;
    auto s = std::make_unique<ParamSetup>();
    // The choice has no option for 'N', so the dialog opens with none checked.
    s->descriptor.settings.mainWindowMode = 'N';
    ShellState shell;
    shell.settingsPath = dir.file("MORVELAN.ini");
    RecordingServices services;
    whenUp([](ParamDialog& d) {
        for (const QRadioButton* o : d.findChildren<QRadioButton*>()) EXPECT_FALSE(o->isChecked());
        // With nothing checked, OK must leave 'N' alone and not store the letter of some option.
        d.pressButton(kOkId);
    });
    runPreferences(nullptr, s->descriptor, shell, services);
    EXPECT_EQ(s->descriptor.settings.mainWindowMode, 'N');
}

}  // namespace
}  // namespace mv::test

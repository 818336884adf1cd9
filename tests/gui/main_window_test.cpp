// The main window without a run: menus, accelerators and greying, the title, Open with one or
// several files, the Edit command's follow-ups, the About box texts.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/gui/about_box.h"
#include "gui_fixture.h"
#include "shell/settings.h"

namespace mv::test {
namespace {

TEST_F(GuiTest, MenuBarHasItsFourEntriesInOrder) {
    QStringList bar;
    for (QAction* a : window->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "Para&meters", "&Go", "&Help"}));
    QStringList parameters;
    for (QAction* a : window->parametersMenu()->actions()) {
        // A separator is written as "-", so the comparison also checks how the commands are
        // grouped.
        parameters << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(parameters, (QStringList{"&Edit \tAlt+E", "-", "&Read\tAlt+R", "&Save\tAlt+S", "-",
                                       "&Preferences\tAlt+P", "-", "Suggest &Trigger...",
                                       "&Check Detection..."}));
}

// One menu command with what its action must show; the text includes the tab and the key name
// displayed after it.
struct Item {
    int command;
    const char* text;
    const char* keys;  // the accelerators, "; "-separated
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as raw bytes, pointers included.
void PrintTo(const Item& item, std::ostream* os) {
    *os << item.command;
}

// A fixture class of its own is needed: TEST_P cases are instantiated per class, while GuiTest
// itself serves the plain TEST_F cases.
class MenuItemTest : public GuiTest, public ::testing::WithParamInterface<Item> {};

TEST_P(MenuItemTest, TextAndAccelerators) {
    const Item item = GetParam();
    QAction* a = window->action(item.command);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromUtf8(item.text));
    QStringList keys;
    // All shortcuts count, not only the one named in the menu text: Read shows Alt+R but must also
    // answer to F8, giving "Alt+R; F8".
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString();
    EXPECT_EQ(keys.join("; "), QString::fromUtf8(item.keys));
}

// Cases are named by command number, because the menu texts hold characters that test names may
// not have. The numbers must differ, since duplicate names are refused.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuItemTest,
    ::testing::Values(Item{kCmdOpen, "&Open...\tCtrl+O", "Ctrl+O"}, Item{kCmdExit, "E&xit", ""},
                      Item{kCmdEdit, "&Edit \tAlt+E", "Alt+E"},
                      Item{kCmdRead, "&Read\tAlt+R", "Alt+R; F8"},
                      Item{kCmdSave, "&Save\tAlt+S", "Alt+S; F9"},
                      Item{kCmdPreferences, "&Preferences\tAlt+P", "Alt+P"},
                      Item{kCmdGo, "&Go", "F10"}, Item{kCmdHelp, "&Help", "F1"},
                      Item{kCmdAbout, "About MORVELAN...", ""}),
    [](const ::testing::TestParamInfo<Item>& info) { return std::to_string(info.param.command); });

TEST_F(GuiTest, UntitledUntilAFileIsChosenAndGoGreyedUntilThen) {
    EXPECT_EQ(title(), "MORVELAN - (untitled)");
    EXPECT_FALSE(window->action(kCmdGo)->isEnabled());
    EXPECT_TRUE(window->action(kCmdOpen)->isEnabled());
    EXPECT_TRUE(window->action(kCmdEdit)->isEnabled());
}

TEST_F(GuiTest, AcceleratorRunsItsCommand) {
    const auto files = recordings({"cell.abf"});
    // The answer of the open dialog is set by hand instead of through openFiles, which would run
    // the command itself and leave the key press nothing to prove.
    chosen = files;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Shortcuts are only matched in the active window, so it is shown, exposed and activated
    // before the key is sent.
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return title() == "MORVELAN - cell.abf"; }, 2000));
}

TEST_F(GuiTest, OpenOneFileReadsItsHeader) {
    const auto files = recordings({"cell.abf"});
    openFiles(files);
    EXPECT_EQ(title(), "MORVELAN - cell.abf");
    // The frame list comes from the header of the recording, which Open reads at once for a single
    // file.
    EXPECT_STREQ(program.params.frameList, "1..10");
    EXPECT_EQ(program.params.fileInfoLoaded, 1);
    EXPECT_EQ(program.shell.dataDirectory, dir.path.string());
    EXPECT_TRUE(window->action(kCmdGo)->isEnabled());
    EXPECT_TRUE(window->selection().singleFile);
    EXPECT_EQ(dialogRuns, 0);  // mode 'O': no parameter dialog after Open
}

// With two files there is no single header to take frames from: the frame list stays empty, while
// the data folder and the selection are still updated.
TEST_F(GuiTest, OpenSeveralFilesReadsNoHeader) {
    const auto files = recordings({"a.abf", "b.abf"});
    openFiles(files);
    EXPECT_EQ(program.params.fileInfoLoaded, 0);
    EXPECT_STREQ(program.params.frameList, "");
    EXPECT_EQ(program.shell.dataDirectory, dir.path.string());
    EXPECT_FALSE(window->selection().singleFile);
    EXPECT_EQ(window->selection().files, files);
}

TEST_F(GuiTest, CancelledOpenEmptiesTheSelection) {
    openFiles(recordings({"a.abf"}));
    // An empty list is what the open dialog gives on Cancel. It replaces the earlier selection
    // instead of keeping it.
    openFiles({});
    EXPECT_TRUE(window->selection().files.empty());
    EXPECT_TRUE(window->action(kCmdGo)->isEnabled());  // stays enabled and then runs nothing
}

TEST_F(GuiTest, OpenInModeHPostsEdit) {
    program.dialog.mainWindowMode = 'H';
    dialogResult = kDialogOk;
    openFiles(recordings({"a.abf"}));
    // Open only posts the Edit command, so the dialog runs once the event loop turns; hence the
    // wait instead of a direct check.
    EXPECT_TRUE(waitFor([&] { return dialogRuns == 1; }, 2000));
    EXPECT_TRUE(window->isVisible());  // shown after the dialog
}

// File > Open with the main window on screen in mode 'H': Cancel in the dialog that follows
// closes the dialog only, and the main window comes back.
TEST_F(GuiTest, CancelAfterOpenWithTheMainWindowShownKeepsTheProgram) {
    program.dialog.mainWindowMode = 'H';
    dialogResult = kDialogCancel;
    // Showing the window first is what matters here: in mode 'H' a Cancel ends the program when
    // the window was not on screen before.
    window->show();
    openFiles(recordings({"a.abf"}));
    ASSERT_TRUE(waitFor([&] { return dialogRuns == 1 && window->isVisible(); }, 5000));
    // A wrongly posted exit would still be in the queue; it is delivered before the exit codes are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(title(), "MORVELAN - a.abf");
}

// A file whose header cannot be read, opened after a good one: one box, naming that file and
// not the one before, and Go then runs nothing and says nothing more.
struct BadFileCase {
    const char* name;
    // Writes the unreadable file at `path` and returns that path.
    std::string (*write)(const std::string& path);
};

class BadFileTest : public GuiTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, OneBoxNamesTheFileAndGoAddsNone) {
    const BadFileCase c = GetParam();
    window->show();
    // A good file goes first, so that a name left over from it would show up in the box or the
    // title.
    openFiles(recordings({"File_axon_2.abf"}));
    ASSERT_EQ(title(), "MORVELAN - File_axon_2.abf");
    const std::string bad = c.write(dir.file(c.name));
    openFiles({bad});
    // The fixture's boxShown hook notes each box and closes it, so the test can count boxes
    // without anyone answering them.
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }, 5000));
    // A second box that is still pending gets its chance to appear before the count is taken.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().toStdString();
    EXPECT_TRUE(boxes.front().contains(QString::fromStdString(bad) + ": "))
        << boxes.front().toStdString();
    EXPECT_FALSE(boxes.front().contains("File_axon_2")) << boxes.front().toStdString();
    // The title follows the chosen file even though its header could not be read.
    EXPECT_EQ(title(), QString("MORVELAN - ") + c.name);
    // Running Go must add no second box for the failure already reported: the count is still 1
    // afterwards.
    window->run(kCmdGo);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->batchRunning());
    EXPECT_EQ(boxes.size(), 1u);
}

// Plain text under a recording's extension, so that it is the contents and not the name that fail.
std::string writeText(const std::string& path) {
    writeFileBytes(path, "notes of the day\n");
    return path;
}

std::string writeTruncated(const std::string& path) {
    EXPECT_TRUE(writeExample(path, gapFreeExample()));
    // The file starts like a valid recording but stops after 700 bytes, a different failure from
    // contents that were never a recording.
    std::filesystem::resize_file(path, 700);
    return path;
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
                         ::testing::Values(BadFileCase{"notes.abf", writeText},
                                           BadFileCase{"truncated.abf", writeTruncated}),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                             // The dot of the file name is not allowed in a test name, so only
                             // five letters are used: "notes" and "trunc". They must stay
                             // distinct.
                             return std::string(info.param.name).substr(0, 5);
                         });

TEST_F(GuiTest, CancelledEditInModeHSavesAndEnds) {
    program.dialog.mainWindowMode = 'H';
    dialogResult = kDialogCancel;
    program.shell.dataDirectory = dir.file("data");
    set("Frames=3..4");
    // The window was never shown, so the dialog is the program's only window and its Cancel saves
    // the settings and ends.
    window->run(kCmdEdit);
    EXPECT_FALSE(window->isVisible());
    IniFile ini;
    ASSERT_EQ(readIniFile(program.shell.settingsPath, ini), IniLoad::read);
    EXPECT_EQ(iniValue(ini, kGeneralSection, "Data Directory"), dir.file("data"));
    EXPECT_EQ(iniValue(ini, kParamSection, "Frames"), "3..4");
}

// How Edit ends by the main window's mode: 'O' keeps the window up throughout; 'H' hides it
// while the dialog is up and quits, saving, on Cancel when the dialog was the program's one
// window (with the main window on screen before, Cancel closes the dialog only); 'N' always
// quits, saving, whatever the dialog returned.
struct ModeCase {
    char mode;
    // What the replaced dialog returns.
    int result;
    bool hiddenDuring;
    bool quits;
    // True by default, so that only the case with the dialog alone on screen has to name it.
    bool shownBefore = true;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode << c.result;
}

// Each case gets a fresh program and settings folder from GuiTest, so a saved file found
// afterwards was written by that case.
class EditModeTest : public GuiTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EditModeTest, HidesAndQuitsByMode) {
    const ModeCase c = GetParam();
    if (c.shownBefore) window->show();
    program.dialog.mainWindowMode = c.mode;
    program.shell.dataDirectory = dir.file("data");
    bool visibleDuring = false;
    // This replaces the fixture's dialog and samples the window's visibility at the one moment the
    // dialog would be up. Edit calls it before run() returns, so capturing locals by reference
    // works.
    window->editDialog = [&](QWidget*, const GuiDialog&) {
        visibleDuring = window->isVisible();
        return EditOutcome{c.result, false};
    };
    window->run(kCmdEdit);
    // A window that was not shown before cannot be visible during the dialog either. For 'O' this
    // expects true, for 'H' and 'N' false.
    EXPECT_EQ(visibleDuring, c.shownBefore && !c.hiddenDuring);
    // When the program goes on, the window must be back on screen, even if it was hidden for the
    // dialog.
    EXPECT_EQ(window->isVisible(), !c.quits);
    QCoreApplication::processEvents();  // whatever the command posted (a Go, an exit)
    // Quitting asks for exit code 0 exactly once; otherwise no exit is asked for at all.
    EXPECT_EQ(exits, c.quits ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(batches, 0);  // Go is not posted when the program ends
    if (c.quits) {
        IniFile ini;
        ASSERT_EQ(readIniFile(program.shell.settingsPath, ini), IniLoad::read);
        EXPECT_EQ(iniValue(ini, kGeneralSection, "Data Directory"), dir.file("data"));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EditModeTest,
                         ::testing::Values(ModeCase{'O', kDialogOk, false, false},
                                           ModeCase{'O', kDialogCancel, false, false},
                                           ModeCase{'H', kDialogOk, true, false},
                                           ModeCase{'H', kDialogCancel, true, false},
                                           ModeCase{'H', kDialogCancel, true, true, false},
                                           ModeCase{'N', kDialogOk, true, true},
                                           ModeCase{'N', kDialogGo, true, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // Test names take only letters, digits and underscores. Adding 2
                             // keeps results down to -2 free of a minus sign, and "_alone"
                             // separates the two 'H' cases with Cancel, which would otherwise
                             // share a name.
                             return std::string(1, info.param.mode) + "_result" +
                                    std::to_string(info.param.result + 2) +
                                    (info.param.shownBefore ? "" : "_alone");
                         });

TEST_F(GuiTest, EditReturningOpenPostsOpen) {
    dialogResult = kDialogOpen;
    // The file is ready before Edit runs, because the Open it posts asks for files later, from the
    // event loop. In mode 'O' that Open does not lead back to the dialog.
    chosen = recordings({"a.abf"});
    window->run(kCmdEdit);
    EXPECT_TRUE(waitFor([&] { return title() == "MORVELAN - a.abf"; }, 2000));
}

TEST_F(GuiTest, ChangedFrameLengthReReadsTheGeometry) {
    openFiles(recordings({"a.abf"}));
    ASSERT_STREQ(program.params.frameList, "1..10");
    window->editDialog = [this](QWidget*, const GuiDialog&) {
        set("Frame length (samples)=4096");
        // The second field is true here, unlike in the other tests, to go with the changed frame
        // length.
        return EditOutcome{kDialogOk, true};
    };
    window->run(kCmdEdit);
    // The same recording is now cut into half as many frames: the list goes from 1..10 to 1..5
    // without opening the file again.
    EXPECT_STREQ(program.params.frameList, "1..5");
}

TEST_F(GuiTest, AboutBoxTexts) {
    EXPECT_EQ(aboutVersionLine(), QStringLiteral("Quillon, Version " MORVELAN_VERSION));
    // Only the shape of a date at the end of the line is checked, in the style of __DATE__, where
    // a one-digit day is padded with a space.
    EXPECT_TRUE(aboutNoticeLine().contains(QRegularExpression("[A-Z][a-z][a-z] [ 0-9]\\d \\d{4}$")))
        << aboutNoticeLine().toStdString();
    EXPECT_TRUE(aboutNoticeLine().contains(QStringLiteral("GPL-3.0-or-later")));
}

TEST_F(GuiTest, CloseSavesDataDirectoryAndParameters) {
    program.shell.dataDirectory = dir.file("elsewhere");
    set("Frames=2");
    // Qt sends the close event to a hidden window too, so the window need not be shown for this.
    window->close();
    IniFile ini;
    ASSERT_EQ(readIniFile(program.shell.settingsPath, ini), IniLoad::read);
    EXPECT_EQ(iniValue(ini, kGeneralSection, "Data Directory"), dir.file("elsewhere"));
    EXPECT_EQ(iniValue(ini, kParamSection, "Frames"), "2");
}

}  // namespace
}  // namespace mv::test

namespace mv::test {
namespace {

// The parameter-file commands' choosers answered with `path`; boxes noted.
struct FileServices : DialogServices {
    // One answer for both choosers, so that Read opens the file Save has just written.
    QString path;
    QStringList messages;
    // Kept in the order of the calls, so a test can tell the Save request from the Read request by
    // its index.
    std::vector<ParamFileRequest> requests;
    void message(QWidget*, const QString& caption, const QString& text) override {
        messages << caption + ": " + text;
    }
    void beep() override {}
    QString chooseParamFile(QWidget*, const ParamFileRequest& request) override {
        requests.push_back(request);
        return path;
    }
};

TEST_F(GuiTest, SaveAndReadFromTheMenuRoundTripAndGiveTheFocusBack) {
    FileServices services;
    services.path = QString::fromStdString(dir.file("cell7.mvl"));
    // The window keeps only a pointer to the services, so they must live as long as commands are
    // run.
    window->dialogServices = &services;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    set("Frames=2..4");
    window->run(kCmdSave);
    ASSERT_TRUE(std::filesystem::exists(dir.file("cell7.mvl")));
    // The current name is kept without folder and extension: cell7.mvl becomes "cell7".
    EXPECT_EQ(program.dialogLook.currentFileName, "cell7");
    set("Frames=7");
    // Frames was changed to 7 after saving, so 2..4 can only come back from the file. The key
    // press also needs the window to have its focus back after Save.
    QTest::keyClick(window.get(), Qt::Key_F8);  // Read
    EXPECT_STREQ(program.params.frameList, "2..4");
    // The count is asserted first, because the next lines index both requests.
    ASSERT_EQ(services.requests.size(), 2u);
    EXPECT_TRUE(services.requests[0].save);
    EXPECT_FALSE(services.requests[1].save);
    EXPECT_EQ(services.requests[1].filter, "MORVELAN Files (*.MVL)");
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join("\n").toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
}

TEST_F(GuiTest, PreferencesFromTheMenuSaveTheSettings) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The dialog is answered from the event loop it runs: "Status upon completion?" set to 1, OK.
    bool answered = false;
    // The timer is started before the command, because Preferences blocks in the dialog's own
    // event loop until it is answered. A failed ASSERT leaves only this lambda, so `answered` then
    // stays false and the check after the run fails as well.
    QTimer::singleShot(50, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Quillon Preferences");
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            // The box must be ticked before OK is clicked, since OK closes the dialog.
            if (box->text().startsWith("Status upon completion")) box->setChecked(true);
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == "OK") b->click();
        }
        answered = true;
    });
    // Starting from 0 means that a saved "1" can only come from the ticked box.
    program.dialog.statusBoxOn = 0;
    window->run(kCmdPreferences);
    EXPECT_TRUE(answered);
    IniFile ini;
    // The settings must be on disk as soon as the dialog has closed, without waiting for the
    // program to end.
    ASSERT_EQ(readIniFile(program.shell.settingsPath, ini), IniLoad::read);
    EXPECT_EQ(iniValue(ini, kGeneralSection, "StatusBoxOn"), "1");
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
}

}  // namespace
}  // namespace mv::test

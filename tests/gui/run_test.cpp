// Runs from the main window: result files as the console writes them, Cancel amid a batch, the
// step buttons, the live display's size, the summary box, closing the program mid-run, and the
// batch table.
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gui_fixture.h"
#include "platform/host.h"
#include "platform/qt/raster_canvas.h"
#include "synth/synthetic_abf.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Everything of a result file after its first line, which names the recording's path.
std::string afterFirstLine(const std::string& bytes) {
    const auto cut = bytes.find("\r\n");
    return cut == std::string::npos ? bytes : bytes.substr(cut + 2);
}

// With one thread and with two, the desktop program writes what the console writes with one.
TEST_F(GuiTest, GoWritesTheResultFilesTheConsoleWrites) {
    noReview();
    const fs::path consoleDir = dir.path / "console";
    fs::create_directories(consoleDir);
    ASSERT_TRUE(writeExample((consoleDir / "cell.abf").string(), gapFreeExample()));
    // The console reads the same settings file, which start-up wrote with the same defaults.
    const std::string command = std::string("'") + MORVELAN_BINARY +
                                "' --threads 1 --quiet --set '" + kInwardTrigger + "' '" +
                                (consoleDir / "cell.abf").string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    window->show();
    for (int threads : {1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        program.shell.threads = threads;
        const fs::path guiDir = dir.path / ("gui" + std::to_string(threads));
        fs::create_directories(guiDir);
        ASSERT_TRUE(writeExample((guiDir / "cell.abf").string(), gapFreeExample()));
        openFiles({(guiDir / "cell.abf").string()});
        ASSERT_TRUE(goAndWait());
        EXPECT_EQ(lastEnd.done, 1);
        EXPECT_EQ(title(), "MORVELAN - cell.abf->Done");
        const auto names = filesIn(guiDir);
        ASSERT_EQ(names, filesIn(consoleDir));
        ASSERT_GT(names.size(), 2u);
        for (const std::string& name : names) {
            // The parameter copies hold each program's own display settings.
            if (name == "cell.abf" || name.ends_with("_params.mvl")) continue;
            const std::string gui = readFileBytes((guiDir / name).string());
            const std::string console = readFileBytes((consoleDir / name).string());
            if (name.ends_with(".sca")) {
                EXPECT_EQ(gui, console) << name;  // binary, names no path
            } else {
                EXPECT_EQ(afterFirstLine(gui), afterFirstLine(console)) << name;
            }
        }
        EXPECT_TRUE(window->action(kCmdOpen)->isEnabled());
        EXPECT_TRUE(window->action(kCmdGo)->isEnabled());
    }
}

TEST_F(GuiTest, MenusAreGreyedWhileRunning) {
    // Sweep review: the run waits after the first frame.
    const auto files = recordings({"a.abf"});
    openFiles(files);
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    for (int command : {kCmdOpen, kCmdEdit, kCmdRead, kCmdSave, kCmdPreferences, kCmdGo}) {
        EXPECT_FALSE(window->action(command)->isEnabled()) << command;
    }
    EXPECT_TRUE(window->action(kCmdExit)->isEnabled());
    EXPECT_TRUE(window->action(kCmdHelp)->isEnabled());
    EXPECT_TRUE(window->control().isVisible());
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    EXPECT_FALSE(window->control().isVisible());
    EXPECT_TRUE(window->action(kCmdOpen)->isEnabled());
}

// Closing the control window (the window manager's close, Alt+F4) mid-run cancels the file as its
// Cancel does; until the run has ended the window stays with its buttons.
TEST_F(GuiTest, ClosingTheControlWindowCancelsTheRun) {
    const auto files = recordings({"a.abf"});
    openFiles(files);
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    EXPECT_FALSE(window->control().close());
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    EXPECT_EQ(lastEnd.cancelled, 1);
    EXPECT_EQ(lastEnd.done, 0);
    EXPECT_FALSE(window->control().isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "A.PRN"));
}

TEST_F(GuiTest, CancelOnTheSecondOfThreeFiles) {
    set("Individual traces =1");  // every frame waits, so the test decides when to go on
    const auto files = recordings({"aaa.abf", "bbb.abf", "ccc.abf"});
    openFiles(files);
    window->run(kCmdGo);
    const bool ended = waitFor(
        [&] {
            if (batches > 0) return true;
            if (window->control().phaseText() == "Detecting") {
                press(title() == "MORVELAN - bbb.abf" ? ControlButton::cancel
                                                      : ControlButton::proceed);
            }
            return false;
        },
        30000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(lastEnd.done, 2);
    EXPECT_EQ(lastEnd.cancelled, 1);
    std::vector<std::string> shown;
    for (const QString& t : titles) {
        if (!t.endsWith("(untitled)")) shown.push_back(t.toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"MORVELAN - aaa.abf", "MORVELAN - aaa.abf->Done",
                                               "MORVELAN - bbb.abf", "MORVELAN - ccc.abf",
                                               "MORVELAN - ccc.abf->Done"}));
    int aaa = 0, ccc = 0;
    for (const std::string& name : filesIn(dir.path)) {
        const std::string lower = QString::fromStdString(name).toLower().toStdString();
        if (lower == "aaa.abf" || lower == "bbb.abf" || lower == "ccc.abf") continue;
        EXPECT_FALSE(lower.starts_with("bbb")) << name << " left behind";
        aaa += lower.starts_with("aaa");
        ccc += lower.starts_with("ccc");
    }
    EXPECT_GE(aaa, 2);  // event table and summary statistics at least
    EXPECT_EQ(ccc, aaa);
}

TEST_F(GuiTest, SweepReviewWaitsAfterEveryFrameUntilContinue) {
    set("Individual traces =1");
    openFiles(recordings({"a.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    EXPECT_TRUE(status().startsWith("Trace Mode: "));
    // The worker waits after frame 1, and what it handed over before is all shown.
    program.progress.wakeEvent.awaitWaiter();
    QCoreApplication::processEvents();
    EXPECT_TRUE(status().contains("Frame #  1"));
    EXPECT_TRUE(window->control().button(ControlButton::proceed)->isVisible());
    press(ControlButton::proceed);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  2"); }));
    program.progress.wakeEvent.awaitWaiter();
    // Display while waiting is lost: the worker waits again, and the display stays on.
    press(ControlButton::display);
    program.progress.wakeEvent.awaitWaiter();
    QCoreApplication::processEvents();
    EXPECT_TRUE(status().contains("Frame #  2"));
    press(ControlButton::proceed);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  3"); }));
    // The sweeps button ends the review: relabelled, and the rest runs through.
    EXPECT_EQ(window->control().button(ControlButton::sweeps)->text(), "&Swps off");
    press(ControlButton::sweeps);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    EXPECT_EQ(lastEnd.done, 1);
    // The program keeps what the run's review switched: the display still on, the review off.
    EXPECT_EQ(program.params.sweepDisplay, 'Y');
    EXPECT_EQ(program.params.showTraces, 'N');
}

TEST_F(GuiTest, SweepsButtonRelabelsAndFocusesOk) {
    set("Individual traces =1");
    openFiles(recordings({"a.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    press(ControlButton::events);  // event review on, sweep review off
    ASSERT_TRUE(waitFor(
        [&] { return window->control().button(ControlButton::events)->text() == "&Epis off"; },
        5000));
    EXPECT_EQ(window->control().button(ControlButton::sweeps)->text(), "&Swps on");
    EXPECT_TRUE(window->control().button(ControlButton::proceed)->hasFocus() ||
                QApplication::focusWidget() == window->control().button(ControlButton::proceed));
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    // Adopted from the worker's record once the run was joined.
    EXPECT_EQ(program.params.showEvents, 'Y');
    EXPECT_EQ(program.params.showTraces, 'N');
}

TEST_F(GuiTest, DisplayPressedWhileRunningSwitchesTheDisplayAtTheNextStep) {
    noReview();
    const std::string path = dir.file("long.abf");
    ASSERT_TRUE(writeExample(path, longExample(0.5)));
    openFiles({path});
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return window->control().phaseText() == "Detecting"; }));
    press(ControlButton::display);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }, 60000));
    EXPECT_EQ(program.params.sweepDisplay, 'N');
    EXPECT_EQ(lastEnd.done, 1);
}

TEST_F(GuiTest, ResizeBetweenFramesChangesTheNextFramesSize) {
    set("Individual traces =1");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openFiles(recordings({"a.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    const QSize first = window->view().canvas().snapshot().size();
    EXPECT_EQ(first, window->view().size());
    window->resize(900, 650);
    ASSERT_TRUE(waitFor([&] { return window->view().size() != first; }, 2000));
    const QSize wanted = window->view().size();
    EXPECT_EQ(window->view().canvas().snapshot().size(), first);  // not before the next frame
    press(ControlButton::proceed);
    ASSERT_TRUE(waitFor([&] { return window->view().canvas().snapshot().size() == wanted; }));
    // The window paints what was presented.
    const int paints = window->view().paints();
    EXPECT_GT(paints, 0);
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
}

TEST_F(GuiTest, SummaryBoxAfterEachFile) {
    noReview();
    program.dialog.statusBoxOn = 1;
    std::vector<QString> captions;
    window->host().boxShown = [&](QMessageBox& box) {
        captions.push_back(box.windowTitle());
        box.accept();
    };
    openFiles(recordings({"a.abf", "b.abf"}));
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(captions, (std::vector<QString>{"Quillon", "Quillon"}));
}

TEST_F(GuiTest, FileThatCannotBeOpenedIsReportedAndTheBatchGoesOn) {
    noReview();
    std::vector<QString> texts;
    window->host().boxShown = [&](QMessageBox& box) {
        texts.push_back(box.windowTitle() + ": " + box.text());
        box.accept();
    };
    auto files = recordings({"b.abf"});
    files.insert(files.begin(), dir.file("missing.abf"));
    openFiles(files);
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(lastEnd.failed, 1);
    EXPECT_EQ(lastEnd.done, 1);
    // One box, naming the file and why it could not be read.
    EXPECT_EQ(texts, (std::vector<QString>{QString::fromStdString(
                         "Error: " + dir.file("missing.abf") +
                         ": cannot be opened for reading (No such file or directory)")}));
    // The host keeps the batch's problems, each naming its file.
    const std::vector<FileProblem> problems = window->host().problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().file, dir.file("missing.abf"));
    EXPECT_EQ(problems.front().kind, FileProblem::Kind::error);
}

// A channel in millivolts (current clamp) is analysed, and said once per file in one box.
TEST_F(GuiTest, AChannelThatIsNotACurrentIsSaidOncePerFile) {
    noReview();
    set("Enable Sweep Display=0");
    std::vector<std::string> files;
    for (const char* name : {"cc1.abf", "cc2.abf"}) {
        SyntheticAbf rec = singleChannelRecording(std::vector<float>(20000, -55.0f), 50.0f);
        rec.adc[0].units = "mV";
        files.push_back(dir.file(name));
        ASSERT_TRUE(writeSyntheticAbf(files.back(), rec));
    }
    openFiles(files);
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(lastEnd.done, 2);
    std::vector<QString> expected;
    for (const std::string& f : files) {
        expected.push_back(QString::fromStdString(
            "MORVELAN: " + f +
            ": the analysed channel is not a current: its unit is mV, and its values are "
            "analysed as they are"));
    }
    EXPECT_EQ(boxes, expected);
}

TEST_F(GuiTest, GoFromTheParameterDialogReopensItAfterTheBatch) {
    noReview();
    openFiles(recordings({"a.abf"}));
    dialogResult = kDialogGo;
    window->run(kCmdEdit);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    dialogResult = kDialogOk;
    EXPECT_TRUE(waitFor([&] { return dialogRuns == 2; }, 2000));
    EXPECT_EQ(program.dialogLook.result, kDialogOk);
}

TEST_F(GuiTest, EmptySelectionRunsNothing) {
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    EXPECT_EQ(lastEnd.done, 0);
    EXPECT_TRUE(window->action(kCmdOpen)->isEnabled());
}

TEST_F(GuiTest, ClosingDuringAReviewWaitEndsCleanly) {
    set("Individual traces =1");
    openFiles(recordings({"a.abf", "b.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    QElapsedTimer clock;
    clock.start();
    window->close();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(window->batchRunning());
    EXPECT_EQ(filesIn(dir.path), (std::vector<std::string>{"a.abf", "b.abf"}));
}

TEST_F(GuiTest, ClosingWhileFramesRunEndsCleanly) {
    noReview();
    const std::string path = dir.file("long.abf");
    ASSERT_TRUE(writeExample(path, longExample(0.5)));
    openFiles({path, dir.file("never.abf")});
    window->host().boxShown = [](QMessageBox& box) { box.accept(); };
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] {
        return window->control().phaseText() == "Detecting" &&
               window->control().bar()->percent() >= 2;
    }));
    ASSERT_EQ(title(), "MORVELAN - long.abf");
    QElapsedTimer clock;
    clock.start();
    window->close();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(window->batchRunning());
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"long.abf"});
    EXPECT_EQ(exits, std::vector<int>{});  // posted: the event loop ends it
    EXPECT_TRUE(waitFor([&] { return exits == std::vector<int>{0}; }, 1000));
}

TEST_F(GuiTest, ClosingDuringAWorkersMessageBoxEndsCleanly) {
    noReview();
    bool boxSeen = false;
    qint64 closeTook = -1;
    window->host().boxShown = [&](QMessageBox&) {
        boxSeen = true;
        QElapsedTimer clock;
        clock.start();
        window->close();
        closeTook = clock.elapsed();
    };
    openFiles({dir.file("missing.abf"), dir.file("other.abf")});
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return closeTook >= 0; }));
    EXPECT_TRUE(boxSeen);
    EXPECT_LT(closeTook, 1000);
    EXPECT_FALSE(window->batchRunning());
    EXPECT_EQ(window->host().currentBox(), nullptr);
}

}  // namespace
}  // namespace mv::test

namespace mv::test {
namespace {

TEST_F(GuiTest, WorkersRetryBoxIsRetryOrCancel) {
    std::vector<QMessageBox::StandardButton> answers{QMessageBox::Retry, QMessageBox::Cancel};
    QStringList texts;
    window->host().boxShown = [&](QMessageBox& box) {
        texts << box.windowTitle() + ": " + box.text();
        EXPECT_NE(box.button(QMessageBox::Retry), nullptr);
        EXPECT_NE(box.button(QMessageBox::Cancel), nullptr);
        box.button(answers.front())->click();
        answers.erase(answers.begin());
    };
    std::vector<bool> said;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        said.push_back(window->host().askRetry("Error", "Cannot write x.PRN"));
        said.push_back(window->host().askRetry("Error", "Cannot write x.PRN"));
        done.store(true);
    });
    EXPECT_TRUE(waitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(said, (std::vector<bool>{true, false}));
    EXPECT_EQ(texts, (QStringList{"Error: Cannot write x.PRN", "Error: Cannot write x.PRN"}));
}

// The program as a user starts it from a shell: a command line of recordings runs with the main
// window hidden and ends the program.
TEST_F(GuiTest, CommandLineBatchRunsAndEnds) {
    const auto files = recordings({"a.abf", "b.abf"});
    // The settings the program starts with: no live display, so that nothing waits.
    const std::string configDir = dir.file("cli-config");
    fs::create_directories(configDir + "/morvelan");
    writeFileBytes(configDir + "/morvelan/MORVELAN.ini",
                   "[General]\nMainWindow=H\nStatusBoxOn=0\n[Parameters]\nEnable Sweep Display=0\n"
                   "Diff. trigger ([+-]pa/ms)=-4\n");
    const std::string command = "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" + configDir +
                                "' timeout 60 '" + MORVELAN_GUI_BINARY + "' '" + files[0] + "' '" +
                                files[1] + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Each recording's event table, named after it.
    EXPECT_TRUE(fs::exists(dir.path / "A.PRN") || fs::exists(dir.path / "a.PRN"));
    EXPECT_TRUE(fs::exists(dir.path / "B.PRN") || fs::exists(dir.path / "b.PRN"));
}

// File > Save Batch Table... after a batch of two recordings and one that is no recording writes
// byte for byte the table the console's --cells writes for the same files.
TEST_F(GuiTest, SaveBatchTableWritesTheConsolesCells) {
    noReview();
    set("Enable Sweep Display=0");
    std::vector<std::string> files = recordings({"a.abf", "b.abf"});
    files.push_back(dir.file("broken.abf"));
    writeFileBytes(files.back(), "not a recording");
    EXPECT_FALSE(window->action(kCmdSaveCells)->isEnabled());
    window->show();
    openFiles(files);
    ASSERT_TRUE(goAndWait());
    ASSERT_TRUE(window->action(kCmdSaveCells)->isEnabled());
    const std::string guiCells = dir.file("gui-cells.tsv");
    window->chooseCellsFile = [&](QWidget*, const QString&) { return guiCells; };
    window->action(kCmdSaveCells)->trigger();

    const std::string consoleCells = dir.file("console-cells.tsv");
    std::string command = std::string("'") + MORVELAN_BINARY + "' --quiet --set '" +
                          kInwardTrigger + "' --cells '" + consoleCells + "'";
    for (const std::string& f : files) command += " '" + f + "'";
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string table = readFileBytes(guiCells);
    EXPECT_EQ(table, readFileBytes(consoleCells));
    // A row per recording, the one that failed with its reason.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4);
    EXPECT_NE(table.find("broken.abf\tfailed: "), std::string::npos) << table;
    // A folder that does not exist: one box naming the file and the reason.
    boxes.clear();
    const std::string nowhere = dir.file("missing/cells.tsv");
    window->chooseCellsFile = [&](QWidget*, const QString&) { return nowhere; };
    window->action(kCmdSaveCells)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().toStdString(), "Error: " + nowhere + ": No such file or directory");
    // A recording of the batch and a result of it are refused, each left as it was.
    for (const auto& [target, reason] :
         {std::pair{files[0], "it is an input recording of the batch"},
          std::pair{dir.file("B.PRN"), "it is a result file of the batch"}}) {
        const std::string before = readFileBytes(target);
        boxes.clear();
        window->chooseCellsFile = [&](QWidget*, const QString&) { return target; };
        window->action(kCmdSaveCells)->trigger();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().toStdString(), "Error: " + target + ": " + reason);
        EXPECT_EQ(readFileBytes(target), before);
    }
}

}  // namespace
}  // namespace mv::test

// The program as a user starts it, inside the real event loop (QApplication::exec) exactly as
// main runs it: boxes dismissed while the main window is hidden, command-line batches with
// failing files and their exit status, and the main window of a command-line start with the live
// display on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gui/desktop_program.h"
#include "app/gui/main_window.h"
#include "support/example_recordings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

struct ProgramStart : ::testing::Test {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
    ScopedEnv home{"HOME", dir.file("home").c_str()};
    std::vector<QString> boxes;  // caption: text of every box, dismissed with its default

    void SetUp() override {
        fs::create_directories(dir.file("home"));
        prepareApplication();
    }
    // The settings the program finds at its start.
    void settings(const std::string& parameters, const std::string& general = "") {
        fs::create_directories(dir.file("config") + "/morvelan");
        writeFileBytes(dir.file("config") + "/morvelan/MORVELAN.ini",
                       "[General]\nMainWindow=H\n" + general + "[Parameters]\n" +
                           std::string(kInwardTrigger) + "\n" + parameters);
    }
    std::string recording(const char* name) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeExample(path, gapFreeExample()));
        return path;
    }
    // Runs the program on `files` until it ends by itself; `more` adjusts the window further.
    int run(const std::vector<std::string>& files,
            const std::function<void(MainWindow&)>& more = {}) {
        // A program that never ends fails the test instead of hanging it.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(60000);
        return runDesktopProgram(files, [&](MainWindow& window) {
            window.host().boxShown = [this](QMessageBox& box) {
                boxes.push_back(box.windowTitle() + ": " + box.text());
                box.accept();
            };
            if (more) more(window);
        });
    }
    bool hasEventTable(const char* base) const {
        return fs::exists(dir.path / (std::string(base) + ".PRN"));
    }
};

struct CommandLineCase {
    const char* name;
    std::vector<const char*> files;  // "-" prefix: a name with no recording behind it
    int exitStatus;
    std::vector<const char*> analysed;  // event tables expected, by base name
    int errorBoxes;
};

class CommandLine : public ProgramStart, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, AnalysesWhatItCanAndSaysSoInItsExitStatus) {
    const CommandLineCase& c = GetParam();
    settings("Enable Sweep Display=0\n", "StatusBoxOn=1\n");
    std::vector<std::string> files;
    for (const char* f : c.files) {
        if (f[0] == '-') {
            files.push_back(dir.file(f + 1));
        } else if (std::string(f).ends_with(".txt")) {
            files.push_back(dir.file(f));
            writeFileBytes(files.back(), "notes\n");
        } else {
            files.push_back(recording(f));
        }
    }
    EXPECT_EQ(run(files), c.exitStatus);
    for (const char* base : c.analysed) EXPECT_TRUE(hasEventTable(base)) << base;
    int errors = 0, summaries = 0;
    for (const QString& b : boxes) {
        errors += b.startsWith("Error: ");
        summaries += b.startsWith("Quillon: ");
    }
    EXPECT_EQ(errors, c.errorBoxes);
    // A summary box for each analysed file only: none for a failed one.
    EXPECT_EQ(summaries, static_cast<int>(c.analysed.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Batches, CommandLine,
    ::testing::Values(CommandLineCase{"MissingFirst", {"-missing.abf", "good.abf"}, 1, {"GOOD"}, 1},
                      CommandLineCase{"MissingLast", {"good.abf", "-missing.abf"}, 1, {"GOOD"}, 1},
                      CommandLineCase{"AllGood", {"a.abf", "b.abf"}, 0, {"A", "B"}, 0},
                      CommandLineCase{"DatName", {"cell.dat"}, 0, {"CELL"}, 0},
                      CommandLineCase{"NoRecording", {"notes.txt"}, 2, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One box for a file that cannot be read, naming it and the reason in the system's words.
TEST_F(ProgramStart, AFileThatCannotBeReadGetsOneBoxThatSaysWhy) {
    settings("Enable Sweep Display=0\n", "StatusBoxOn=0\n");
    const std::string missing = dir.file("missing.abf");
    EXPECT_EQ(run({missing, recording("good.abf")}), 1);
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().toStdString();
    EXPECT_EQ(boxes[0], QString::fromStdString("Error: " + missing +
                                               ": cannot be opened for reading (No such file or "
                                               "directory)"));
}

// In mode 'H' the open dialog comes first, the main window hidden: a box about the chosen file
// does not end the program; the parameter dialog follows, and after its OK the main window.
TEST_F(ProgramStart, ABoxWhileTheMainWindowIsHiddenDoesNotEndTheProgram) {
    settings("");
    int edits = 0;
    bool shownAfterEdit = false;
    const int status = run({}, [&](MainWindow& window) {
        window.chooseFiles = [this](QWidget*, const QString&) {
            return std::vector<std::string>{dir.file("missing.abf")};
        };
        window.editDialog = [&](QWidget*, const GuiDialog&) {
            ++edits;
            // The program goes on after the dialog: the user closes it later.
            QTimer::singleShot(300, &window, [&] {
                shownAfterEdit = window.isVisible();
                window.close();
            });
            return EditOutcome{kDialogOk, false};
        };
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(shownAfterEdit);
}

// With the live display on, a command-line start shows the main window: what the review steps
// through is there to be seen.
TEST_F(ProgramStart, CommandLineWithTheLiveDisplayShowsTheMainWindow) {
    settings("Enable Sweep Display=1\nIndividual traces =1\n");
    bool shownWhileWaiting = false;
    QTimer poll;
    const int status = run({recording("a.abf")}, [&](MainWindow& window) {
        QObject::connect(&poll, &QTimer::timeout, [&window, &shownWhileWaiting, &poll] {
            if (!window.control().statusText().contains("Frame #  1")) return;
            poll.stop();
            shownWhileWaiting = window.isVisible();
            window.control().button(ControlButton::cancel)->click();
        });
        poll.start(20);
    });
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(status, 1);  // cancelled
}

// Without the live display a command-line run shows no main window; switching the display on
// from the control window shows it, so that what is drawn is seen.
TEST_F(ProgramStart, DisplaySwitchedOnDuringACommandLineRunShowsTheMainWindow) {
    settings("Enable Sweep Display=0\nIndividual traces =0\nIndividual events=0\n",
             "StatusBoxOn=0\n");
    const std::string path = dir.file("long.abf");
    ASSERT_TRUE(writeExample(path, longExample(0.5)));
    bool hiddenBefore = false, shownAfter = false;
    QTimer poll;
    const int status = run({path}, [&](MainWindow& window) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (window.control().phaseText() != "Detecting") return;
            poll.stop();
            hiddenBefore = !window.isVisible();
            window.control().button(ControlButton::display)->click();
            shownAfter = window.isVisible();
        });
        poll.start(10);
    });
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace mv::test

// The desktop program's main window over fresh program records: its own configuration
// directory, the parameters of the example recordings, and the open and parameter dialogs
// replaced by what the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/gui_program.h"
#include "app/gui/main_window.h"
#include "params/param_files.h"
#include "shell/start_up.h"
#include "support/example_recordings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace mv::test {

struct GuiTest : ::testing::Test {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
    ScopedEnv home{"HOME", dir.file("home").c_str()};
    GuiProgram program;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> chosen;  // what the open dialog returns
    int dialogResult = kDialogOk;     // what the parameter dialog returns
    int dialogRuns = 0;
    int batches = 0;
    BatchEnd lastEnd;
    std::vector<QString> titles;  // every title the window had, in order
    std::vector<int> exits;       // exit codes the program asked for
    std::vector<QString> boxes;   // boxes shown and closed by the default answer

    void SetUp() override {
        // The parameter-file space (~/labparms) can be made: no box at start-up.
        std::filesystem::create_directories(dir.file("home"));
        window = std::make_unique<MainWindow>(program);
        startUp(program.shell, program.params, program.dialog, program.table, program.pages,
                window->host());
        program.dialog.mainWindowMode = 'O';
        // Batches run on two threads (frames prepared on the second) whatever the machine.
        program.shell.threads = 2;
        set(kInwardTrigger);
        window->chooseFiles = [this](QWidget*, const QString&) { return chosen; };
        window->editDialog = [this](QWidget*, const GuiDialog& d) {
            ++dialogRuns;
            d.look.result = dialogResult;
            return EditOutcome{dialogResult, false};
        };
        window->exitProgram = [this](int code) { exits.push_back(code); };
        // A box nobody expected is noted and closed, so that no test waits for it forever.
        window->host().boxShown = [this](QMessageBox& box) {
            boxes.push_back(box.windowTitle() + ": " + box.text());
            box.accept();
        };
        titleWatch.reset(new TitleWatch(*this));
        window->installEventFilter(titleWatch.get());
        window->batchEnded = [this](const BatchEnd& end) {
            ++batches;
            lastEnd = end;
        };
    }
    void TearDown() override {
        window.reset();
        titleWatch.reset();
    }

    struct TitleWatch : QObject {
        explicit TitleWatch(GuiTest& t) : test(t) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::WindowTitleChange) {
                test.titles.push_back(static_cast<QWidget*>(watched)->windowTitle());
            }
            return false;
        }
        GuiTest& test;
    };
    std::unique_ptr<TitleWatch> titleWatch;

    void set(const std::string& item) {
        const auto eq = item.find('=');
        ASSERT_EQ(setParamByLabel(program.dialog, item.substr(0, eq), item.substr(eq + 1)), 1)
            << item;
    }
    // No stop for review: the run goes straight through, drawing every frame.
    void noReview() {
        set("Individual traces =0");
        set("Individual events=0");
    }
    // Writes the example recordings `names` into the test folder; their full paths.
    std::vector<std::string> recordings(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) {
            paths.push_back(dir.file(name));
            EXPECT_TRUE(writeExample(paths.back(), gapFreeExample()));
        }
        return paths;
    }
    void openFiles(const std::vector<std::string>& files) {
        chosen = files;
        window->run(kCmdOpen);
    }
    // Go, and the wait for the batch's end (false when it did not end within `seconds`).
    bool goAndWait(int seconds = 20) {
        const int before = batches;
        window->run(kCmdGo);
        return waitFor([&] { return batches > before; }, seconds * 1000);
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        return QTest::qWaitFor(done, ms);
    }
    QString title() const { return window->windowTitle(); }
    QString status() const { return window->control().statusText(); }
    void press(ControlButton button) { window->control().button(button)->click(); }
};

}  // namespace mv::test

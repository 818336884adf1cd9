// Where the desktop program's batches put their results: beside each recording, or in the
// results folder of Preferences (or of --outdir); a folder that cannot be written is said once,
// with the system's reason, before anything runs, and another can be chosen.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/gui/results_folder.h"
#include "gui_fixture.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// A folder nothing can be written into, also for root (the immutable attribute), put back as it
// was when the test ends.
struct UnwritableFolder {
    std::string path;
    bool made = false;
    explicit UnwritableFolder(std::string p) : path(std::move(p)) {
        if (::geteuid() == 0) {
            made = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
        } else {
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
            made = true;
        }
        made = made && !folderWriteProblem(path).empty();
    }
    ~UnwritableFolder() {
        if (::geteuid() == 0) {
            [[maybe_unused]] const int ignored =
                std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
        } else {
            fs::permissions(path, fs::perms::owner_all);
        }
    }
};

struct ResultsFolderTest : GuiTest {
    std::vector<std::pair<QString, QString>> asked;  // folder and reason of each box
    std::string answer;                              // the folder chosen in it
    QString note;

    void SetUp() override {
        GuiTest::SetUp();
        noReview();
        set("Enable Sweep Display=0");
        window->chooseResultsFolder = [this](QWidget*, const QString& folder,
                                             const QString& reason) {
            asked.emplace_back(folder, reason);
            return answer;
        };
        window->batchNote = [this](const QString& text, const std::vector<std::string>&,
                                   const std::string&) { note = text; };
    }
};

TEST_F(ResultsFolderTest, AReadOnlyRecordingFolderAsksOnceAndTheResultsGoWhereChosen) {
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    ASSERT_TRUE(writeExample((data / "cell.abf").string(), gapFreeExample()));
    openFiles({(data / "cell.abf").string()});
    UnwritableFolder locked(data.string());
    if (!locked.made) GTEST_SKIP() << "no way to make a folder unwritable here";
    answer = dir.file("results");
    ASSERT_TRUE(goAndWait());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().first, QString::fromStdString(data.string()));
    EXPECT_EQ(asked.front().second, QString::fromStdString(folderWriteProblem(data.string())));
    EXPECT_FALSE(asked.front().second.isEmpty());
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    EXPECT_EQ(lastEnd.done, 1);
    EXPECT_TRUE(fs::exists(dir.path / "results" / "CELL.PRN"));
    EXPECT_TRUE(note.contains(QString::fromStdString("results in " + answer)))
        << note.toStdString();
    // The folder chosen is the results folder from now on: the next Go asks nothing.
    EXPECT_EQ(program.shell.resultsFolder, answer);
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ResultsFolderTest, GivingUpRunsNothing) {
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    ASSERT_TRUE(writeExample((data / "cell.abf").string(), gapFreeExample()));
    openFiles({(data / "cell.abf").string()});
    UnwritableFolder locked(data.string());
    if (!locked.made) GTEST_SKIP() << "no way to make a folder unwritable here";
    window->run(kCmdGo);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(window->batchRunning());
    EXPECT_EQ(batches, 0);
    EXPECT_TRUE(boxes.empty());
}

// The Preferences' results folder: results there, none beside the recording.
TEST_F(ResultsFolderTest, TheResultsFolderOfPreferencesTakesTheResults) {
    program.shell.resultsFolder = dir.file("out/cells");
    openFiles(recordings({"cell.abf"}));
    ASSERT_TRUE(goAndWait());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(fs::exists(dir.path / "out" / "cells" / "CELL.PRN"));
    EXPECT_FALSE(fs::exists(dir.path / "CELL.PRN"));
}

struct FoldersCase {
    const char* name;
    std::vector<std::string> files;
    std::string resultsFolder;
    std::vector<std::string> folders;
};

TEST(ResultFolders, EachFolderOnceInTheOrderOfTheFiles) {
    const FoldersCase cases[] = {
        {"beside", {"/a/x.abf", "/b/y.abf", "/a/z.abf"}, "", {"/a", "/b"}},
        {"chosen", {"/a/x.abf", "/b/y.abf"}, "/out", {"/out"}},
        {"relative", {"x.abf"}, "", {"."}},
    };
    for (const FoldersCase& c : cases) {
        EXPECT_EQ(resultFolders(c.files, c.resultsFolder), c.folders) << c.name;
    }
}

}  // namespace
}  // namespace mv::test

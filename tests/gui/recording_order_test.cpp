// What the desktop program analyses does not depend on what was opened or read before: a
// continuous recording after an episodic one is cut by the user's frame length, and a parameter
// file read after opening a recording leaves a frame list that covers it.
#include <filesystem>
#include <map>

#include "gui_fixture.h"
#include "params/param_files.h"
#include "shell/settings.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// The result files of `name` in `folder` (the recording and its parameter copy left out), each
// after its first line, which names the recording's path.
std::map<std::string, std::string> resultsOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const std::string lower = QString::fromStdString(name).toLower().toStdString();
        if (!e.is_regular_file() || lower.ends_with(".abf") || lower.ends_with(".mvl")) continue;
        const std::string bytes = readFileBytes(e.path().string());
        const auto cut = bytes.find("\r\n");
        out[name] =
            lower.ends_with(".sca") || cut == std::string::npos ? bytes : bytes.substr(cut + 2);
    }
    return out;
}

struct RecordingOrderTest : GuiTest {
    // `names` written into a folder of their own: the gap-free example, and with `episodic` the
    // episodic one (sweeps of 4000 samples) as "sweeps.abf".
    fs::path folder(const char* sub) {
        const fs::path f = dir.path / sub;
        fs::create_directories(f);
        EXPECT_TRUE(writeExample((f / "cell.abf").string(), gapFreeExample()));
        EXPECT_TRUE(
            writeExample((f / "sweeps.abf").string(), episodicExample(), kEpisodicExampleSweep));
        return f;
    }
    // cell.abf analysed in `f` after opening `before` there (nothing when empty).
    std::map<std::string, std::string> analyseCell(const fs::path& f, const char* before) {
        if (*before) openFiles({(f / before).string()});
        openFiles({(f / "cell.abf").string()});
        EXPECT_EQ(program.params.frameLength, 2048);
        EXPECT_STREQ(program.params.frameList, "1..10");
        EXPECT_TRUE(goAndWait());
        EXPECT_EQ(lastEnd.done, 1);
        return resultsOf(f);
    }
};

TEST_F(RecordingOrderTest, AContinuousRecordingAfterAnEpisodicOneIsAnalysedAsFromAFreshStart) {
    noReview();
    set("Enable Sweep Display=0");
    window->show();
    const std::map<std::string, std::string> fresh = analyseCell(folder("fresh"), "");
    ASSERT_GT(fresh.size(), 2u);
    // The episodic recording sets the frame length to its sweep length while it is open.
    const fs::path after = folder("after");
    openFiles({(after / "sweeps.abf").string()});
    EXPECT_EQ(program.params.frameLength, kEpisodicExampleSweep);
    EXPECT_EQ(analyseCell(after, "sweeps.abf"), fresh);
}

// In a batch the detection state carries from file to file, so the frames are what is compared:
// the last recording's geometry, which the program keeps.
TEST_F(RecordingOrderTest, ABatchOfBothCutsTheContinuousOneByTheUsersLength) {
    noReview();
    set("Enable Sweep Display=0");
    const fs::path both = folder("both");
    openFiles({(both / "sweeps.abf").string(), (both / "cell.abf").string()});
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(lastEnd.done, 2);
    EXPECT_EQ(program.params.frameLength, 2048);
    EXPECT_STREQ(program.params.frameList, "1..10");
}

// Parameters > Read with a recording open: the file's frame list (three frames) does not cut the
// analysis short; the list covers the recording again.
TEST_F(RecordingOrderTest, ReadingAParameterFileKeepsTheFramesOfTheOpenRecording) {
    struct ChooseFile : DialogServices {
        QString path;
        QString chooseParamFile(QWidget*, const ParamFileRequest&) override { return path; }
    } services;
    services.path = QString::fromStdString(dir.file("three.mvl"));
    set("Frames=1..3");
    std::string error;
    ASSERT_GT(writeParamSection(kParamSection, program.dialog, services.path.toStdString(), &error),
              0)
        << error;
    window->dialogServices = &services;
    const fs::path f = folder("read");
    openFiles({(f / "cell.abf").string()});
    EXPECT_STREQ(program.params.frameList, "1..10");
    window->run(kCmdRead);
    EXPECT_STREQ(program.params.frameList, "1..10");
    EXPECT_EQ(program.params.lastFrame, 10);
    EXPECT_EQ(program.params.frameLength, 2048);
}

}  // namespace
}  // namespace mv::test

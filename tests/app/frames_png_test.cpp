// morvelan --frames-png DIR [--png-size WxH]: one picture per frame drawn, named after the
// recording and the frame; nothing drawn without the option.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

using test::ProgramRun;
using test::pngSize;

// The members are initialised in declaration order before the constructor's body runs, so the
// directory and recording path are ready when the trace is written. Each test gets its own copy.
struct FramesPng : ::testing::Test {
    FramesPng() {
        std::filesystem::create_directories(home);
        // Three 2048-sample frames at 20 kHz with a few inward events each.
        SyntheticTrace trace;
        trace.sampleIntervalMs = 0.05;
        trace.sampleCount = 3 * 2048;
        trace.noiseSdPa = 1.0f;
        // A frame lasts 2048 * 0.05 = 102.4 ms, so the onsets fall two to a frame: 20 and 60, then
        // 130 and 170, then 250 and 280 ms.
        for (double t : {20.0, 60.0, 130.0, 170.0, 250.0, 280.0}) {
            trace.events.push_back({t, -40.0f, 0.5f, 5.0f, EventShape::differenceOfExponentials});
        }
        // The 50.0f is the 0.05 ms interval in microseconds, and the two must change together. A
        // constructor cannot use ASSERT_TRUE, so a failed write is reported but the test body
        // still runs.
        EXPECT_TRUE(
            writeSyntheticAbf(recording, singleChannelRecording(synthesizeTrace(trace), 50.0f)));
    }

    test::ProgramRun morvelan(const std::string& args) {
        return test::runProgram({home, dir.file("config"), dir.path.string(), ""},
                                "--quiet --set 'Diff. trigger ([+-]pa/ms)=-5' " + args);
    }
    // A folder that was never created counts as empty, where iterating over it would throw. Every
    // entry is listed, whatever its extension, so a stray file also breaks the comparisons.
    std::set<std::string> pictures(const std::string& folder) const {
        std::set<std::string> names;
        if (!std::filesystem::is_directory(folder)) return names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            names.insert(e.path().filename().string());
        }
        return names;
    }

    // Must stay ahead of the two paths below, whose initialisers call it.
    test::TempDir dir;
    std::string home = dir.file("home");
    std::string recording = dir.file("cell 1.abf");
};

TEST_F(FramesPng, EachFrameDrawnIsSavedUnderItsNumber) {
    const std::string out = dir.file("frames/new");  // created, parents included
    const ProgramRun r =
        morvelan("--frames-png '" + out + "' --set 'Frames=2..3' '" + recording + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pictures(out), (std::set<std::string>{"cell 1_0002.png", "cell 1_0003.png"}));
    EXPECT_EQ(pngSize(out + "/cell 1_0002.png"), (std::pair<uint32_t, uint32_t>{1200, 800}));
    // The results are written as without pictures.
    EXPECT_TRUE(std::filesystem::exists(dir.file("CELL 1.PRN")));
}

TEST_F(FramesPng, FramesChosenAmongThoseOfTheLengthSet) {
    // The header is read with the frame length of the command line (six frames of 1024), and
    // the frame list chosen survives the reading.
    const std::string out = dir.file("frames");
    // The recording's 6144 samples make six frames of 1024 but only three of 2048, so frames 5 and
    // 6 exist only if the length set here is applied.
    const ProgramRun r =
        morvelan("--frames-png '" + out +
                 "' --set 'Frame length (samples)=1024' --set 'Frames=5..6' '" + recording + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pictures(out), (std::set<std::string>{"cell 1_0005.png", "cell 1_0006.png"}));
}

TEST_F(FramesPng, SizeAndDisplaySwitch) {
    // Either case of the separator is accepted; a malformed or too small size ends with exit code
    // 2. The size {0, 0} is a filler, not compared when no picture is expected.
    const struct {
        std::string args;
        int exitCode;
        size_t pictures;
        std::pair<uint32_t, uint32_t> size;
    } cases[] = {
        {"--png-size 640x480", 0, 3, {640, 480}},
        {"--png-size 800X600", 0, 3, {800, 600}},
        {"--set 'Enable Sweep Display=N'", 0, 0, {0, 0}},  // nothing is drawn
        {"--png-size 640", 2, 0, {0, 0}},
        {"--png-size 10x10", 2, 0, {0, 0}},
        {"--png-size 640x480x2", 2, 0, {0, 0}},
    };
    int k = 0;
    for (const auto& c : cases) {
        // A folder per case keeps one case's pictures out of the next one's count.
        const std::string out = dir.file("case" + std::to_string(k++));
        const ProgramRun r =
            morvelan("--frames-png '" + out + "' " + c.args + " '" + recording + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << r.err;
        const bool displayOff = c.args.find("Display=N") != std::string::npos;
        // Checked both ways: the message must appear with the display off and stay away in every
        // other case, refused sizes included.
        EXPECT_EQ(r.err.find("no frame pictures") != std::string::npos, displayOff) << r.err;
        const auto names = pictures(out);
        EXPECT_EQ(names.size(), c.pictures) << c.args;
        if (!names.empty()) {
            EXPECT_EQ(pngSize(out + "/" + *names.begin()), c.size) << c.args;
        }
    }
}

TEST_F(FramesPng, UnwritableDirectoryFailsBeforeTheRun) {
    const std::string file = dir.file("plain file");
    // A regular file in the directory's place makes its creation fail whatever the user's
    // permissions.
    test::writeFileBytes(file, "x");
    const ProgramRun r = morvelan("--frames-png '" + file + "' '" + recording + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot create the picture directory"), std::string::npos) << r.err;
    // The missing event table shows that the program stopped before writing results.
    EXPECT_FALSE(std::filesystem::exists(dir.file("CELL 1.PRN")));
}

}  // namespace
}  // namespace mv

// The console cuts a recording into the same frames whatever comes before it: an episodic
// recording earlier in the batch, or a parameter file (--params) whose frame list was made for
// another recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/console_fixture.h"
#include "support/example_recordings.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

struct GeometryCase {
    const char* name;
    const char* args;  // before the recordings (quoted for the shell)
    const char* files;
};

class ConsoleGeometry : public test::ConsoleDataTest,
                        public ::testing::WithParamInterface<GeometryCase> {};

// The line of `key` in the parameter copy the run left beside cell.abf.
std::string copiedLine(const std::string& copy, const std::string& key) {
    const auto at = copy.find("\r\n" + key + "=");
    if (at == std::string::npos) return "<missing " + key + ">";
    const auto end = copy.find("\r\n", at + 2);
    return copy.substr(at + 2, end - at - 2);
}

TEST_P(ConsoleGeometry, TheContinuousRecordingKeepsTheUsersFrames) {
    const GeometryCase c = GetParam();
    writeCell("cell.abf");
    ASSERT_TRUE(
        test::writeExample(at("sweeps.abf"), test::episodicExample(), test::kEpisodicExampleSweep));
    // A parameter file made for a recording of three frames.
    test::writeFileBytes(dir.file("three.mvl"), "[Parameters]\r\nFrames=1..3\r\n");
    const test::ProgramRun run =
        morvelan(test::kTrigger + " " + c.args + " --quiet " + c.files, data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string copy = test::readFileBytes(at("CELL_params.mvl"));
    EXPECT_EQ(copiedLine(copy, "Frame length (samples)"), "Frame length (samples)=2048");
    EXPECT_EQ(copiedLine(copy, "Frames"), "Frames=1..10");
}

INSTANTIATE_TEST_SUITE_P(
    Order, ConsoleGeometry,
    ::testing::Values(GeometryCase{"alone", "", "cell.abf"},
                      GeometryCase{"after_episodic", "", "sweeps.abf cell.abf"},
                      GeometryCase{"params_file", "--params ../three.mvl", "cell.abf"},
                      GeometryCase{"params_file_in_batch", "--params ../three.mvl",
                                   "sweeps.abf cell.abf"}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// A channel in another unit than a current is analysed as it is, and said once per file on
// standard error; the event table keeps its columns.
struct ConsoleUnits : test::ConsoleDataTest {};

TEST_F(ConsoleUnits, AChannelInMillivoltsIsSaidOncePerFile) {
    for (const char* name : {"cc1.abf", "cc2.abf"}) {
        SyntheticAbf rec = singleChannelRecording(std::vector<float>(20000, -55.0f), 50.0f);
        rec.adc[0].units = "mV";
        ASSERT_TRUE(writeSyntheticAbf(at(name), rec));
    }
    writeCell("cell.abf");
    const test::ProgramRun run =
        morvelan(test::kTrigger + " --quiet cc1.abf cell.abf cc2.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string said =
        ": warning: the analysed channel is not a current: its unit is mV, and its values are "
        "analysed as they are\n";
    for (const char* name : {"cc1.abf", "cc2.abf"}) {
        const std::string line = "morvelan: " + std::string(name) + said;
        const auto first = run.err.find(line);
        EXPECT_NE(first, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(line, first + 1), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("cell.abf: warning"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(at("CC1.PRN")));
}

}  // namespace
}  // namespace mv

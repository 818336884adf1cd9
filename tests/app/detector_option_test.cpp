#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/console_fixture.h"
#include "support/psc_train.h"

namespace mv::test {
namespace {

using DetectorOption = ConsoleDataTest;

// --detector derivative is the default, byte for byte; with both, the methods table has a row
// per event of the event table, each event measured once.
TEST_F(DetectorOption, both_writes_a_methods_row_per_event_and_derivative_is_the_default) {
    PscTrainSettings settings;
    settings.seconds = 6.0;
    settings.snrLow = settings.snrHigh = 8.0;
    writeSyntheticAbf(at("cell.abf"), makePscTrain(settings).abf);
    const std::string trigger =
        "--set 'Diff. trigger ([+-]pa/ms)=-4' --set 'Duration of trigger (ms)=0.5'";
    const std::string plain = dir.file("plain"), derivative = dir.file("derivative"),
                      both = dir.file("both");
    for (const std::string& d : {plain, derivative, both}) std::filesystem::create_directories(d);
    ASSERT_EQ(morvelan(trigger + " --outdir " + plain + " " + at("cell.abf")).exitCode, 0);
    ASSERT_EQ(
        morvelan(trigger + " --detector derivative --outdir " + derivative + " " + at("cell.abf"))
            .exitCode,
        0);
    const ProgramRun run =
        morvelan(trigger + " --detector both --outdir " + both + " " + at("cell.abf"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Apart from the first line, which names the file as written.
    auto body = [](const std::string& bytes) { return bytes.substr(bytes.find('\n')); };
    EXPECT_EQ(body(readFileBytes(plain + "/CELL.PRN")),
              body(readFileBytes(derivative + "/CELL.PRN")));
    EXPECT_EQ(readFileBytes(plain + "/CELLd.sca").size(),
              readFileBytes(derivative + "/CELLd.sca").size());
    EXPECT_FALSE(std::filesystem::exists(derivative + "/CELL_methods.tsv"));

    const std::vector<std::string> table = crlfLines(readFileBytes(both + "/CELL.PRN"));
    const std::vector<std::string> methods = crlfLines(readFileBytes(both + "/CELL_methods.tsv"));
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(methods[0], both + "/cell_methods.tsv");
    EXPECT_EQ(methods[1], "event\ttime (ms)\tfound by");
    // Both tables: the name line, a header, a row per event; then, after an empty line, the
    // deconvolution's threshold, as the output says it.
    ASSERT_EQ(methods.size(), table.size() + 2);
    EXPECT_EQ(methods[methods.size() - 2], "");
    const std::string threshold = methods.back();
    EXPECT_TRUE(threshold.starts_with("deconvolution threshold ")) << threshold;
    EXPECT_NE(threshold.find(" SD of the deconvolved trace's noise of "), std::string::npos);
    EXPECT_NE(run.err.find(at("cell.abf") + ": " + threshold), std::string::npos) << run.err;
    int byBoth = 0;
    for (std::size_t i = 2; i + 2 < methods.size(); ++i) {
        byBoth += methods[i].ends_with("\tboth") ? 1 : 0;
    }
    // The train's events are large: both methods find most of them.
    EXPECT_GT(byBoth, static_cast<int>(methods.size() - 2) / 2) << run.err;
}

struct BadDetectorCase {
    const char* args;
    int exitCode;
    const char* message;  // part of standard error
};

class DetectorOptionInput : public ConsoleDataTest,
                            public ::testing::WithParamInterface<BadDetectorCase> {};

TEST_P(DetectorOptionInput, says_what_it_did_instead) {
    const BadDetectorCase c = GetParam();
    writeCell("cell.abf");
    const ProgramRun run = morvelan(kTrigger + " " + c.args + " " + at("cell.abf"));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// A mains frequency that cannot be followed, from a parameter file (where no range is checked)
// a warning naming the recording, the value and what was used instead.
TEST_F(DetectorOption, a_mains_frequency_from_a_file_outside_its_range_is_said) {
    writeCell("cell.abf");
    {
        std::ofstream params(at("hum.mvl"), std::ios::binary);
        params << "[Deconvolution]\r\nRemove mains hum?=1\r\n"
                  "Mains frequency (Hz, 0: measure)=100\r\n";
    }
    const ProgramRun run = morvelan(kTrigger + " --params " + at("hum.mvl") + " " + at("cell.abf"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(
        run.err.find(at("cell.abf") + ": warning: mains frequency 100 Hz is outside 45-65 Hz; "),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("hum was removed at 50 Hz instead"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectorOptionInput,
    ::testing::Values(
        BadDetectorCase{"--detector wavelet", 2, "--detector"},
        BadDetectorCase{"--detector deconvolution --set 'Template rise tau (ms)=0'", 2,
                        "value refused"},
        // The example is 1 s long.
        BadDetectorCase{"--detector deconvolution", 0, "the derivative trigger was used instead"},
        BadDetectorCase{"--hum 55", 2, "--hum"},
        BadDetectorCase{"--set 'Remove mains hum?=1' "
                        "--set 'Mains frequency (Hz, 0: measure)=30'",
                        0, "cell.abf: warning: mains frequency 30 Hz is outside 45-65 Hz; "},
        BadDetectorCase{"--hum auto", 0,
                        "cell.abf: warning: no mains hum line found between 45 and 65 Hz; "
                        "hum was removed at 50 Hz instead"}));

}  // namespace
}  // namespace mv::test

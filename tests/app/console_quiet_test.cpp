// The console's standard error holds only its own lines: the Qt library it draws with stays
// silent about its surroundings (no runtime directory, one with loose permissions), which on a
// machine without a desktop login it would otherwise remark on at every run that draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console_fixture.h"

namespace mv::test {
namespace {

struct QuietCase {
    const char* name;
    const char* runtimeDir;  // "" for unset (empty), "loose" for a folder readable by all
    const char* arguments;   // the recording is cell.abf
    int exitCode;
    bool qtAskedToSpeak;  // QT_LOGGING_RULES set: Qt's warning is expected, the control case
};

const QuietCase kQuietCases[] = {
    {"PlotsWithoutRuntimeDir", "", "--quiet --plots cell.abf", 0, false},
    {"PlotsWithLooseRuntimeDir", "loose", "--plots cell.abf", 0, false},
    {"FramePicturesWithoutRuntimeDir", "",
     "--quiet --set 'Enable Sweep Display=1' --set 'Frames=1..2' --frames-png pictures cell.abf", 0,
     false},
    // The example is too short for the check, which says so in its own words, after Qt started.
    {"ValidateWithoutRuntimeDir", "", "--validate cell.abf", 1, false},
    {"QtAskedToSpeak", "", "--quiet --plots cell.abf", 0, true},
};

struct ConsoleQuiet : ConsoleDataTest, ::testing::WithParamInterface<QuietCase> {};

TEST_P(ConsoleQuiet, StandardErrorHoldsOnlyTheProgramsOwnLines) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime adds its own lines to standard error.
    GTEST_SKIP() << "standard error is the sanitizer's too";
#endif
    const QuietCase& c = GetParam();
    writeCell("cell.abf");
    std::string runtime;
    if (std::string(c.runtimeDir) == "loose") {
        runtime = dir.file("runtime");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(
            runtime, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                         std::filesystem::perms::others_exec);
    }
    environment = "XDG_RUNTIME_DIR='" + runtime + "'";
    if (c.qtAskedToSpeak) environment += " QT_LOGGING_RULES='qt.qpa.*=false'";
    const ProgramRun run = morvelan(kTrigger + " " + c.arguments, data);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    const bool qtSpoke = run.err.find("QStandardPaths: ") != std::string::npos;
    // The environment does provoke Qt: without the console's silence this is every such run.
    EXPECT_EQ(qtSpoke, c.qtAskedToSpeak) << run.err;
    if (c.qtAskedToSpeak) return;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        // The console's own lines: its messages and, without --quiet, the progress of the file.
        const bool own = line.rfind("morvelan: ", 0) == 0 || line.rfind("cell.abf: ", 0) == 0;
        EXPECT_TRUE(own) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleQuiet, ::testing::ValuesIn(kQuietCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv::test

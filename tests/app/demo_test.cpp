// The bundled example end to end: the console writes the recording and its parameter file,
// analyses it, and finds nearly all of the known events.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

TEST(Demo, FindsTheKnownEvents) {
    test::TempDir home;
    const std::string config = (home.path / "config").string();
    const std::string dir = (home.path / "example").string();
    test::ProgramEnv env{home.path.string(), config, home.path.string(), ""};
    env.mergeErr = true;
    const test::ProgramRun run = test::runProgram(env, "--demo '" + dir + "' --quiet");
    const std::string& out = run.out;
    ASSERT_EQ(run.exitCode, 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m,
                                  std::regex("Found (\\d+) of (\\d+) known events; "
                                             "(\\d+) other detections")))
        << out;
    const int found = std::stoi(m[1]), known = std::stoi(m[2]), other = std::stoi(m[3]);
    EXPECT_GE(found, known * 95 / 100);
    EXPECT_LE(other, 2);
    for (const char* name :
         {"example.abf", "example.mvl", "EXAMPLE.PRN", "EXAMSLE.PRN", "exampled.sca"}) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / name)) << name;
    }
}

}  // namespace
}  // namespace mv

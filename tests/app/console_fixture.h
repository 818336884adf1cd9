// The console program run as a user runs it: a home and configuration directory of its own under
// a temporary directory, standard output and standard error captured.
#pragma once

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_recordings.h"
#include "support/temp_dir.h"

namespace mv::test {

struct ConsoleTest : ::testing::Test {
    TempDir dir;
    std::string home = dir.file("home");
    std::string config = dir.file("config");
    std::string settings = config + "/morvelan/MORVELAN.ini";
    // More variables for the program's environment ("LC_ALL=de_DE.UTF-8 ..."), empty for none.
    std::string environment;

    void SetUp() override { std::filesystem::create_directories(home); }

    // Runs the program with `args` (already quoted where needed for the shell), started in
    // `workingDir` when it is given.
    ProgramRun morvelan(const std::string& args, const std::string& workingDir = "") {
        ProgramEnv env{home, config, dir.path.string(), workingDir};
        env.environment = environment;
        return runProgram(env, args);
    }
};

// The console program with a `data` folder of recordings to analyse.
struct ConsoleDataTest : ConsoleTest {
    std::string data = dir.file("data");

    void SetUp() override {
        ConsoleTest::SetUp();
        std::filesystem::create_directories(data);
    }
    std::string at(const std::string& name) const { return data + "/" + name; }
    // Writes the gap-free example recording as `name` into the data folder.
    void writeCell(const std::string& name) {
        ASSERT_TRUE(writeExample(at(name), gapFreeExample()));
    }
};

// The option that makes the example recordings' inward events trigger.
inline const std::string kTrigger = std::string("--set '") + kInwardTrigger + "'";

// The lines of a text written with CR LF line ends; a last line without one is marked.
inline std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace mv::test

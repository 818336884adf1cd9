// The bundled example end to end: the console writes the recording and its parameter file,
// analyses it, and finds nearly all of the known events.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

std::string runCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    status = pclose(pipe);
    return out;
}

TEST(Demo, FindsTheKnownEvents) {
    test::TempDir home;
    test::ScopedEnv envHome("HOME", home.path.c_str());
    const std::string config = (home.path / "config").string();
    test::ScopedEnv envConfig("XDG_CONFIG_HOME", config.c_str());
    const std::string dir = (home.path / "example").string();
    int status = -1;
    const std::string out =
        runCommand(std::string(MORVELAN_BINARY) + " --demo " + dir + " --quiet 2>&1", status);
    ASSERT_EQ(status, 0) << out;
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

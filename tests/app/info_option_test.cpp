// morvelan --info FILE...: what the reader decided, as key: value lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "recording/synthetic_abf.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

struct CommandResult {
    std::string out;
    int status = -1;
};

// Runs the program with a home and configuration directory of its own under `dir` (the
// start-up sequence writes the settings file there).
CommandResult runMorvelan(const test::TempDir& dir, const std::string& arguments) {
    CommandResult r;
    const std::string command = "env HOME='" + dir.file("") + "' XDG_CONFIG_HOME='" +
                                dir.file("config") + "' '" + MORVELAN_BINARY + "' " + arguments +
                                " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) r.out.append(buffer.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(InfoOption, DescribesEachFile) {
    test::TempDir dir;
    SyntheticAbf rec;
    rec.operationMode = 5;
    rec.sweepSamples = 3000;
    rec.samplingSeq = {2, 0};
    rec.samples.assign(2, std::vector<float>(9000, 0.0f));
    rec.adc[2].units = "(pA)";
    rec.adc[2].instrumentOffset = 1.5f;
    const std::string path = dir.file("two channels.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, rec));
    const CommandResult r = runMorvelan(dir, "--info '" + path + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "file: " + path +
                         "\n"
                         "file version: 1.83\n"
                         "header bytes: 6144\n"
                         "operation mode: 5 (episodic)\n"
                         "channels: 2\n"
                         "analysed channel: 2\n"
                         "sample interval (ms): 0.05\n"
                         "frame length: 3000\n"
                         "frame count: 3\n"
                         "episodic frames: 1\n"
                         "units: (pA)\n"
                         "derivative units: (pA / ms)\n"
                         "scale (pA per count): 0.03051758\n"
                         "shift: 1.5\n"
                         "data format: int16\n"
                         "data offset: 6144\n"
                         "samples in the data section: 18000\n"
                         "samples of the analysed channel: 9000\n");
}

TEST(InfoOption, UnreadableFileGivesAnErrorLineAndStatusOne) {
    test::TempDir dir;
    const std::string good = dir.file("good.abf");
    ASSERT_TRUE(
        writeSyntheticAbf(good, singleChannelRecording(std::vector<float>(5000, 0.0f), 50.0f)));
    const std::string bad = dir.file("bad.abf");
    test::writeFileBytes(bad, "not a recording");
    const CommandResult r = runMorvelan(dir, "--info " + bad + " " + good);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("morvelan: Error opening file in GetInfo: " + bad +
                         " is not an ABF file (no \"ABF \" or \"ABF2\" signature)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("file: " + good + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("frame count: 3\n"), std::string::npos);
}

}  // namespace
}  // namespace mv

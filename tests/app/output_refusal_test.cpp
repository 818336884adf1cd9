// Every output a user names is refused when it would replace an input recording, another result
// of the batch, a file the user cannot write or a folder, and is written through (never
// replaced) when it is a device or a pipe: exit status, the line said, and the files as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/console_fixture.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

enum class Target {
    inputRecording,
    batchResult,
    readOnly,
    folder,
    missingFolder,
    pipe,
    fullDevice
};

struct OutputCase {
    const char* name;
    const char* option;  // "--cells", "--save-params"
    Target target;
    int exitCode;
    const char* reason;  // the end of the line said
};

class OutputRefusal : public test::ConsoleDataTest,
                      public ::testing::WithParamInterface<OutputCase> {
  protected:
    // Makes the target of the case; false when this system does not let the test make it.
    bool makeTarget(Target target, std::string& path) {
        switch (target) {
            case Target::inputRecording:
                path = at("cell.abf");
                return true;
            case Target::batchResult:
                path = at("CELL.PRN");
                test::writeFileBytes(path, "an earlier event table\r\n");
                return true;
            case Target::readOnly:
                path = at("kept.tsv");
                test::writeFileBytes(path, "kept\r\n");
                return ::chmod(path.c_str(), 0444) == 0;
            case Target::folder:
                path = at("folder");
                fs::create_directory(path);
                return true;
            case Target::missingFolder:
                path = at("missing/cells.tsv");
                return true;
            case Target::pipe:
                path = at("pipe");
                return ::mkfifo(path.c_str(), 0666) == 0;
            case Target::fullDevice:
                path = at("full");
                return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        }
        return false;
    }
};

// Of a regular file's bytes (0 for anything else: reading a pipe would wait for a writer).
std::size_t hashOf(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return 0;
    return std::hash<std::string>{}(test::readFileBytes(path));
}

mode_t typeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST_P(OutputRefusal, SaysWhyAndLeavesTheFilesAsTheyWere) {
    const OutputCase& c = GetParam();
    writeCell("cell.abf");
    std::string target;
    if (!makeTarget(c.target, target)) GTEST_SKIP() << "this system does not let the test make it";
    const std::size_t recording = hashOf(at("cell.abf"));
    const std::size_t before = hashOf(target);
    const mode_t type = typeOf(target);

    const ProgramRun run = morvelan(std::string("--quiet ") + c.option + " '" + target + "' " +
                                    test::kTrigger + " '" + at("cell.abf") + "'");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find("cannot write " + target + ": " + c.reason), std::string::npos)
        << run.err;
    EXPECT_EQ(hashOf(at("cell.abf")), recording);
    EXPECT_EQ(typeOf(target), type);
    if (type == S_IFREG) {
        EXPECT_EQ(hashOf(target), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputRefusal,
    ::testing::Values(
        OutputCase{"CellsOnInput", "--cells", Target::inputRecording, 1,
                   "it is an input recording of the batch"},
        OutputCase{"CellsOnResult", "--cells", Target::batchResult, 1,
                   "it is a result file of the batch"},
        OutputCase{"CellsOnReadOnly", "--cells", Target::readOnly, 1, "Permission denied"},
        OutputCase{"CellsOnFolder", "--cells", Target::folder, 1, "Is a directory"},
        OutputCase{"CellsInMissingFolder", "--cells", Target::missingFolder, 1,
                   "No such file or directory"},
        OutputCase{"CellsOnPipeNobodyReads", "--cells", Target::pipe, 1,
                   "No such device or address"},
        OutputCase{"CellsOnFullDevice", "--cells", Target::fullDevice, 1,
                   "No space left on device"},
        OutputCase{"ParamsOnInput", "--save-params", Target::inputRecording, 1,
                   "it is an input recording of the batch"},
        OutputCase{"ParamsOnResult", "--save-params", Target::batchResult, 1,
                   "it is a result file of the batch"},
        OutputCase{"ParamsOnReadOnly", "--save-params", Target::readOnly, 1, "Permission denied"},
        OutputCase{"ParamsOnFolder", "--save-params", Target::folder, 1, "Is a directory"},
        OutputCase{"ParamsInMissingFolder", "--save-params", Target::missingFolder, 1,
                   "No such file or directory"},
        OutputCase{"ParamsOnPipeNobodyReads", "--save-params", Target::pipe, 1,
                   "No such device or address"},
        OutputCase{"ParamsOnFullDevice", "--save-params", Target::fullDevice, 1,
                   "No space left on device"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

using CellTableNaming = test::ConsoleDataTest;

// A recording named twice, first as the table: the table is refused before anything runs.
TEST_F(CellTableNaming, ALaterRecordingOfTheBatchRunsNothing) {
    writeCell("a.abf");
    writeCell("b.abf");
    const std::size_t b = hashOf(at("b.abf"));
    const ProgramRun run = morvelan("--quiet --cells '" + at("b.abf") + "' '" + at("a.abf") +
                                    "' '" + at("b.abf") + "'");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(hashOf(at("b.abf")), b);
    EXPECT_FALSE(fs::exists(at("A.PRN")));
}

TEST_F(CellTableNaming, NoFileNameIsAUsageError) {
    writeCell("cell.abf");
    const ProgramRun run = morvelan("--cells '' '" + at("cell.abf") + "'");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--cells: needs a file name"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace mv

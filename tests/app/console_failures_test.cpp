// A console batch with files that fail: one line "morvelan: FILE: reason" per failed file on
// standard error, the other files analysed, status 1, and a closing line whose counts match the
// files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "support/example_recordings.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ConsoleDataTest;
using test::kTrigger;
using test::ProgramRun;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

using ConsoleFailures = ConsoleDataTest;

struct FailingInput {
    const char* file;
    const char* line;  // its one line on standard error
};

TEST_F(ConsoleFailures, EachFailedFileGivesOneLineAndTheOthersAreAnalysed) {
    writeCell("good1.abf");
    writeCell("good2.abf");
    test::writeFileBytes(at("notabf.abf"), "a text file renamed\n");
    writeCell("truncated.abf");
    fs::resize_file(at("truncated.abf"), 300);  // ends inside its header
    fs::create_directory(at("folder.abf"));
    writeCell("blocked.abf");
    fs::create_directory(at("BLOCKED.PRN"));  // where its event table goes: no file can go there
    const FailingInput failing[] = {
        {"missing.abf",
         "morvelan: missing.abf: cannot be opened for reading (No such file or directory)"},
        {"notabf.abf",
         "morvelan: notabf.abf: is not an ABF file (no \"ABF \" or \"ABF2\" signature)"},
        {"truncated.abf", "morvelan: truncated.abf: ends inside its header"},
        {"folder.abf", "morvelan: folder.abf: is not a regular file"},
        {"blocked.abf", "morvelan: blocked.abf: BLOCKED.PRN cannot be created (Is a directory)"},
    };
    std::string args = kTrigger + " good1.abf";
    for (const FailingInput& f : failing) args += std::string(" ") + f.file;
    args += " good2.abf";

    const ProgramRun run = morvelan(args, data);
    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> said;
    for (const std::string& line : lines(run.err)) {
        if (line.starts_with("morvelan: ")) said.push_back(line);
    }
    ASSERT_EQ(said.size(), std::size(failing)) << run.err;
    for (std::size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i], failing[i].line);
    // Nothing else about the failures: no box texts, no follow-ups.
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;

    // The good files are analysed; the blocked one has what could be written.
    for (const char* name : {"GOOD1.PRN", "GOSD1.PRN", "good1d.sca", "GOOD2.PRN", "GOSD2.PRN",
                             "good2d.sca", "BLOCSED.PRN", "blockedd.sca"}) {
        EXPECT_TRUE(fs::is_regular_file(at(name))) << name;
    }
    // The closing line counts what was written: two complete recordings, seven events in each
    // event table.
    const int rows1 =
        static_cast<int>(test::crlfLines(test::readFileBytes(at("GOOD1.PRN"))).size());
    const int rows2 =
        static_cast<int>(test::crlfLines(test::readFileBytes(at("GOOD2.PRN"))).size());
    EXPECT_EQ(rows1 - 2 + rows2 - 2, 14);
    EXPECT_EQ(lines(run.err).back(), "2 recordings analysed, 5 failed, 14 events; results in .");

    // The same with --quiet: the failure lines alone.
    const ProgramRun quiet = morvelan("--quiet " + args, data);
    EXPECT_EQ(quiet.exitCode, 1);
    std::string expected;
    for (const FailingInput& f : failing) expected += std::string(f.line) + "\n";
    EXPECT_EQ(quiet.err, expected);
}

TEST_F(ConsoleFailures, AResultsFolderThatCannotBeOneStopsBeforeAnyFile) {
    writeCell("cell01.abf");
    test::writeFileBytes(dir.file("plain"), "a file, not a folder\n");
    struct Case {
        std::string outdir;
        std::string line;
    };
    const Case cases[] = {
        {dir.file("plain"),
         "morvelan: " + dir.file("plain") + ": is not a folder, results cannot go there\n"},
        {dir.file("plain") + "/sub", "morvelan: " + dir.file("plain") +
                                         "/sub: the results folder cannot be created (Not a "
                                         "directory)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outdir);
        const ProgramRun run = morvelan(kTrigger + " --outdir '" + c.outdir + "' cell01.abf", data);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(at("CELL01.PRN")));
    }
}

// One recording alone runs as the Open command's single file, whose header is read before the
// run: a failure is still said once, on its line.
TEST_F(ConsoleFailures, ASingleFailingFileGivesItsOneLine) {
    test::writeFileBytes(at("notabf.abf"), "a text file renamed\n");
    const FailingInput failing[] = {
        {"missing.abf",
         "morvelan: missing.abf: cannot be opened for reading (No such file or directory)\n"},
        {"notabf.abf",
         "morvelan: notabf.abf: is not an ABF file (no \"ABF \" or \"ABF2\" signature)\n"},
    };
    for (const FailingInput& f : failing) {
        SCOPED_TRACE(f.file);
        const ProgramRun run = morvelan(kTrigger + " " + f.file, data);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, f.line);
    }
}

}  // namespace
}  // namespace mv

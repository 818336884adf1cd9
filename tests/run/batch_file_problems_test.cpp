// Problems with files reach the host twice over: the box text the desktop program shows, and
// apart from it the file and the reader's or writer's own reason, for a console line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/batch_worker.h"
#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using Kind = FileProblem::Kind;

// Records the problems as well as the boxes (which the default turns them into).
struct ProblemHost : test::RecordingHost {
    void showFileProblem(const std::string& caption, const std::string& text,
                         const FileProblem& problem) override {
        problems.push_back(problem);
        // The call goes on to the base host because the tests check its messages too; without it
        // the problem would be stored but no box recorded.
        RecordingHost::showFileProblem(caption, text, problem);
    }
    bool askRetryFile(const std::string& caption, const std::string& text,
                      const FileProblem& problem) override {
        problems.push_back(problem);
        // The answer comes from the base host, so recording the problem does not change whether
        // the file is tried again.
        return RecordingHost::askRetryFile(caption, text, problem);
    }
    std::vector<FileProblem> problems;
};

struct Expected {
    Kind kind;
    std::string file;
    std::string reason;
};

void expectProblems(const std::vector<FileProblem>& got, const std::vector<Expected>& expected) {
    // A size mismatch ends this helper before the loop could index past the shorter list, but the
    // calling test carries on. Entries are compared by position, so the order of the reports
    // counts.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].file, expected[i].file);
        EXPECT_EQ(got[i].reason, expected[i].reason);
    }
}

struct BatchProblems : ::testing::Test {
    test::TempDir dir;
    ProblemHost host;
    test::RunHarness run;

    // Runs the files with the harness's parameters and leaves every other selection setting at its
    // default. Boxes and problems collect in host, which is new for each test.
    BatchOutcome batch(const std::vector<std::string>& files) {
        BatchSelection selection;
        selection.files = files;
        BatchOutcome outcome;
        runBatch(selection, run.params, run.context(host), &outcome);
        return outcome;
    }
};

TEST_F(BatchProblems, AFileThatCannotBeReadKeepsItsBoxesAndGivesItsReason) {
    // Only the path is made; no file is created there, so opening it has to fail.
    const std::string missing = dir.file("missing.abf");
    batch({missing});
    // The file is opened once: one box with the reason, then the file's failure.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "Error opening file in GetInfo\n" + missing + " cannot be opened for reading");
    // This box names no file, so only the second problem, of kind notAnalysed, ties the failure to
    // its path.
    EXPECT_EQ(host.messages[1].text, "Error in Morvelan");
    const std::string reason = "cannot be opened for reading (No such file or directory)";
    expectProblems(host.problems, {{Kind::error, missing, reason},
                                   {Kind::notAnalysed, missing, "could not be analysed"}});
}

TEST_F(BatchProblems, AResultThatCannotBeWrittenNamesItsFileAndTheSystemsReason) {
    const std::string cell = dir.file("cell01.abf");
    ASSERT_TRUE(test::writeExample(cell, test::gapFreeExample()));
    // A directory already holding the result's name makes creating the file fail, even for a user
    // whom file permissions would not stop.
    fs::create_directory(dir.file("CELL01.PRN"));
    fs::create_directory(dir.file("cell01d.sca"));
    const BatchOutcome outcome = batch({cell});
    // Two outputs fail, yet the count is one because it goes by recording.
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Couldn't open the output file: " + dir.file("CELL01.PRN") +
                                         ".   Is it open in another application?");
    EXPECT_EQ(host.messages[1].caption, "Exiting on error");
    EXPECT_EQ(host.messages[1].text, "Couldn't open Scan output file");
    expectProblems(host.problems,
                   {{Kind::error, dir.file("CELL01.PRN"), "cannot be created (Is a directory)"},
                    {Kind::error, dir.file("cell01d.sca"), "cannot be created (Is a directory)"}});
    // The S replaces the third character from the end of the upper-cased name, CELL01 to CELS01.
    // This result is still written although the other two could not be created.
    EXPECT_TRUE(fs::is_regular_file(dir.file("CELS01.PRN")));
}

}  // namespace
}  // namespace mv

/*
 * Checks how output files are created, written and put in place. createOutputFile opens a
 * temporary file beside the target, writeText turns line feeds into CR LF, and finishOutputFile
 * moves the result to its final name or reports an error through the host. Until that last step an
 * earlier file keeps its content, and dropping the handle removes the temporary one.
 * openOutputText builds on this: it upper-cases the file name, writes the name as a first line and
 * reports a failed open, with a retry if asked.
 */
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Names in `dir` other than the final files: temporary files left behind.
int leftovers(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Relies on temporary names ending in .tmp. The first test expects a count of 1 before
        // finishing, which keeps the zero counts elsewhere meaningful.
        if (entry.path().filename().string().ends_with(".tmp")) ++n;
    }
    return n;
}

TEST(OutputFile, AppearsOnlyWhenFinishedWithCrLfLineEnds) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("result.txt");
    auto file = createOutputFile(path);
    ASSERT_TRUE(file);
    // The last line has no line end and must not gain one.
    writeText(*file, "a\tb\nc\n\nd");
    EXPECT_FALSE(fs::exists(path));  // still under its temporary name
    EXPECT_EQ(leftovers(dir.path), 1);
    ASSERT_TRUE(finishOutputFile(*file, host));
    EXPECT_EQ(test::readFileBytes(path), "a\tb\r\nc\r\n\r\nd");
    EXPECT_EQ(leftovers(dir.path), 0);
}

TEST(OutputFile, ReplacesAnEarlierFileOnlyWhenComplete) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("result.txt");
    test::writeFileBytes(path, "old");
    {
        // The inner scope destroys the handle before the checks, and its destruction is what
        // removes the temporary file.
        auto file = createOutputFile(path);
        ASSERT_TRUE(file);
        writeText(*file, "new");
        // Dropped without finishing, as after an error: the old file stays.
    }
    EXPECT_EQ(test::readFileBytes(path), "old");
    EXPECT_EQ(leftovers(dir.path), 0);
    auto file = createOutputFile(path);
    ASSERT_TRUE(file);
    writeText(*file, "new");
    ASSERT_TRUE(finishOutputFile(*file, host));
    EXPECT_EQ(test::readFileBytes(path), "new");
}

TEST(OutputFile, AWriteErrorIsReportedAndLeavesNoFile) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("result.txt");
    test::writeFileBytes(path, "old");
    auto file = createOutputFile(path);
    ASSERT_TRUE(file);
    // Send the bytes to a device that is always full, as a full disk would.
    std::fclose(file->stream);
    // Opening this Linux device succeeds, but flushing to it fails with ENOSPC. The handle's
    // temporary path still names the real file made above.
    file->stream = std::fopen("/dev/full", "wb");
    ASSERT_NE(file->stream, nullptr);
    // More than a stream buffer usually holds, so the error can strike during writeText, which
    // returns nothing to the test; finishOutputFile has to report it.
    const std::string block(100000, 'x');
    writeText(*file, block);
    EXPECT_FALSE(finishOutputFile(*file, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_EQ(host.messages[0].text, "Error writing the output file: " + path +
                                         " (No space left on device). The file was not written.");
    EXPECT_EQ(test::readFileBytes(path), "old");
    // The handle is still alive here, so the failed finish itself removed the temporary file, not
    // the destructor.
    EXPECT_EQ(leftovers(dir.path), 0);
}

TEST(OutputFile, AFailedRenameIsReported) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("result.txt");
    auto file = createOutputFile(path);
    ASSERT_TRUE(file);
    writeText(*file, "x");
    // On POSIX an open file can be unlinked, so writing and closing still work and the rename is
    // the step that fails.
    fs::remove(file->tempPath);  // someone cleaned up the directory meanwhile
    EXPECT_FALSE(finishOutputFile(*file, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Error writing the output file: " + path +
                                         " (No such file or directory). The file was not written.");
    EXPECT_FALSE(fs::exists(path));
}

// A directory at the target is refused at creation, before anything is written, rather than at the
// rename.
TEST(OutputFile, ADirectoryInTheWayIsNotCreated) {
    test::TempDir dir;
    fs::create_directories(dir.path / "taken");
    EXPECT_FALSE(createOutputFile(dir.file("taken")));
    // Read errno before calling leftovers, whose file system calls may change it.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(leftovers(dir.path), 0);
}

// A plain rename onto the link would replace the link itself and bring the temporary file's own
// permissions. So the link has to be resolved first and the old mode, here 0640, carried over.
TEST(OutputFile, KeepsPermissionsAndFollowsLinks) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string real = dir.file("real.txt");
    test::writeFileBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, dir.path / "link.txt");
    auto file = createOutputFile(dir.file("link.txt"));
    ASSERT_TRUE(file);
    writeText(*file, "new");
    ASSERT_TRUE(finishOutputFile(*file, host));
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.txt"));
    EXPECT_EQ(test::readFileBytes(real), "new");
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OpenOutputText, UpperCasesTheFileNameAndWritesTheNameAsPassed) {
    test::RecordingHost host;
    test::TempDir dir;
    // The dot and lower-case letters in the directory name show that only the part after the last
    // slash is upper-cased; on a case-sensitive file system a changed directory would not be
    // found.
    fs::create_directories(dir.path / "cells.v2");
    const std::string name = dir.file("cells.v2/cell1.PRN");
    auto file = openOutputText("", name, host);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, dir.file("cells.v2/CELL1.PRN"));
    ASSERT_TRUE(finishOutputFile(*file, host));
    EXPECT_EQ(test::readFileBytes(dir.file("cells.v2/CELL1.PRN")), name + "\r\n");
}

TEST(OpenOutputText, JoinsTheDirectoryAndTheName) {
    test::RecordingHost host;
    test::TempDir dir;
    // With or without a trailing slash the path is the same, so the second round replaces the
    // first round's file. The first line holds only the name, without the directory.
    for (const std::string& directory : {dir.path.string(), dir.path.string() + "/"}) {
        auto file = openOutputText(directory, "abc.prn", host);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->path, dir.file("ABC.PRN"));
        ASSERT_TRUE(finishOutputFile(*file, host));
        EXPECT_EQ(test::readFileBytes(dir.file("ABC.PRN")), "abc.prn\r\n");
    }
}

// Without offerRetry a failed open gives one message and no beep. The message shows the
// upper-cased path, the one really tried.
TEST(OpenOutputText, ReportsThePathAsTried) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string name = dir.file("missing/x1.PRN");
    EXPECT_FALSE(openOutputText("", name, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_EQ(host.messages[0].text,
              "Couldn't open the output file: " + dir.file("missing/X1.PRN") +
                  ".   Is it open in another application?");
    EXPECT_EQ(host.beeps, 0);
}

TEST(OpenOutputText, OffersRetryUntilTheUserGivesUpOrItWorks) {
    test::TempDir dir;
    const std::string name = dir.file("later/x1.PRN");
    {
        // The console's answer: report once, give up.
        test::RecordingHost host;
        // The host allows no retry unless told to, so one failure gives one message and one beep.
        EXPECT_FALSE(openOutputText("", name, host, OpenFailure::offerRetry));
        EXPECT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.beeps, 1);
    }
    {
        // The user makes room and retries.
        test::RecordingHost host;
        host.retriesAllowed = 1;
        // Runs between the failed attempt and the next, so the second open finds the directory and
        // adds no message or beep.
        host.beforeRetry = [&] { fs::create_directories(dir.path / "later"); };
        auto file = openOutputText("", name, host, OpenFailure::offerRetry);
        ASSERT_TRUE(file);
        EXPECT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.beeps, 1);
    }
}

}  // namespace
}  // namespace mv

// The one check every writer asks: what may not be written, with the reason said, and what the
// atomic writer then does with a device or a pipe.
#include "platform/output_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// One row of the table below. `make` is a plain function pointer, so the lambdas in the table
// cannot capture anything and get the folder as their argument.
struct RefusalCase {
    const char* name;
    // Makes what the case writes to in `dir` and returns its path; empty when this system does
    // not let the test make it.
    std::string (*make)(const test::TempDir& dir);
    const char* reason;  // empty: may be written
};

// Uses the name the test later keeps as an input recording, so a case that returns this path aims
// at a kept file.
std::string recordingFile(const test::TempDir& dir) {
    test::writeFileBytes(dir.file("cell.abf"), "ABF ");
    return dir.file("cell.abf");
}

const RefusalCase kCases[] = {
    {"EmptyName", [](const test::TempDir&) { return std::string(); }, "no file name"},
    {"KeptRecording", recordingFile, "it is an input recording of the batch"},
    {"KeptRecordingByAnotherSpelling",
     [](const test::TempDir& dir) {
         // The file must exist, because the path returned differs from the kept one as text and
         // only looking at the file shows they are the same.
         recordingFile(dir);
         return (dir.path / "." / "cell.abf").string();
     },
     "it is an input recording of the batch"},
    {"KeptRecordingByAHardLink",
     [](const test::TempDir& dir) {
         // A hard link is a second name for the same file. No comparison of paths can find that
         // out; the files themselves have to be compared.
         fs::create_hard_link(recordingFile(dir), dir.path / "link.abf");
         return dir.file("link.abf");
     },
     "it is an input recording of the batch"},
    {"KeptResultNotYetWritten", [](const test::TempDir& dir) { return dir.file("CELL.PRN"); },
     "it is a result file of the batch"},
    {"ReadOnlyFile",
     [](const test::TempDir& dir) {
         test::writeFileBytes(dir.file("kept.tsv"), "kept");
         ::chmod(dir.file("kept.tsv").c_str(), 0444);
         return dir.file("kept.tsv");
     },
     "Permission denied"},
    {"Folder",
     [](const test::TempDir& dir) {
         fs::create_directory(dir.path / "folder");
         return dir.file("folder");
     },
     "Is a directory"},
    {"MissingFolder", [](const test::TempDir& dir) { return dir.file("missing/out.tsv"); },
     "No such file or directory"},
    {"BelowAFile", [](const test::TempDir& dir) { return recordingFile(dir) + "/out.tsv"; },
     "Not a directory"},
    {"NewFile", [](const test::TempDir& dir) { return dir.file("new.tsv"); }, ""},
    {"RecordingOutsideTheBatch",
     [](const test::TempDir& dir) {
         // The length is passed because the bytes contain NULs; without it the string would end
         // after "ABF2".
         test::writeFileBytes(dir.file("other.dat"), std::string("ABF2\0\0\0\x02", 8));
         return dir.file("other.dat");
     },
     kRecording},
    {"TextThatStartsLikeNoRecording",
     [](const test::TempDir& dir) {
         // An existing file that is neither kept nor a recording may be overwritten.
         test::writeFileBytes(dir.file("old.mvl"), "[Parameters]\r\n");
         return dir.file("old.mvl");
     },
     ""},
    {"Pipe",
     [](const test::TempDir& dir) {
         return ::mkfifo(dir.file("pipe").c_str(), 0666) == 0 ? dir.file("pipe") : std::string();
     },
     ""},
    {"Device",
     [](const test::TempDir& dir) {
         // Making a device node usually needs root. Otherwise the empty path makes the test skip
         // this case.
         return ::mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                    ? dir.file("null")
                    : std::string();
     },
     ""},
};

class OutputRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OutputRefusal, NamesTheReason) {
    const RefusalCase& c = GetParam();
    test::TempDir dir;
    const std::string path = c.make(dir);
    // An empty path normally means the case could not be set up, but for EmptyName it is the input
    // under test and must not be skipped.
    if (path.empty() && std::string(c.name) != "EmptyName") GTEST_SKIP() << "cannot make it here";
    KeptFiles kept;
    keepFile(kept, dir.file("cell.abf"), kInputRecording);
    // This file is never created, so the result is protected by its path alone, before the batch
    // has written it.
    keepFile(kept, dir.file("CELL.PRN"), kBatchResult);
    EXPECT_EQ(outputRefusal(path, kept), c.reason);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Paths, OutputRefusal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path may be kept before its file exists, so the comparison has to be made when the question is
// asked and not when the path is kept.
TEST(OutputFile, ARecordingKeptLaterIsComparedAsItIsThen) {
    test::TempDir dir;
    KeptFiles kept;
    keepFile(kept, dir.file("cell.abf"), kInputRecording);  // not there yet
    recordingFile(dir);
    EXPECT_EQ(outputRefusal(dir.file("cell.abf"), kept), kInputRecording);
}

// Replacing a file by a rename needs write permission on the folder only, so the file's own
// read-only mode would not stop it. createOutputFile has to refuse by itself.
TEST(OutputFile, AReadOnlyFileIsNotReplaced) {
    test::TempDir dir;
    const std::string path = dir.file("kept.tsv");
    test::writeFileBytes(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(createOutputFile(path));
    // Checked before the file is read back, since later calls may change errno.
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(test::readFileBytes(path), "kept");
}

// A device must be opened and written in place; a rename would put a plain file where the node
// was.
TEST(OutputFile, ADeviceIsWrittenThroughAndStaysADevice) {
    test::TempDir dir;
    const std::string null = dir.file("null"), full = dir.file("full");
    // On Linux, device 1,3 discards what is written and 1,7 fails each write with ENOSPC, which
    // gives one success and one failure.
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make device nodes here";
    }
    std::optional<OutputFile> file = createOutputFile(null);
    ASSERT_TRUE(file);
    writeText(*file, "table\n");
    EXPECT_TRUE(commitOutputFile(*file));
    EXPECT_TRUE(fs::is_character_file(null));

    file = createOutputFile(full);
    ASSERT_TRUE(file);
    writeText(*file, "table\n");
    // The failed write shows up at the commit, and the cause is kept in `error`. A caller who
    // checks only that the file was created would miss it.
    EXPECT_FALSE(commitOutputFile(*file));
    EXPECT_EQ(file->error, ENOSPC);
    EXPECT_TRUE(fs::is_character_file(full));
}

// Opening a pipe for writing normally waits for a reader, which would hang here. The expected
// ENXIO is what a non-blocking open gives when nobody reads. outputRefusal lets a pipe pass, so
// this refusal comes only at creation.
TEST(OutputFile, APipeNobodyReadsIsRefusedAndStaysAPipe) {
    test::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_FALSE(createOutputFile(pipe));
    EXPECT_EQ(errno, ENXIO);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace
}  // namespace mv

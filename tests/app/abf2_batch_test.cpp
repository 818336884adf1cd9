// The console batch over the ABF 2 recordings of the shared test data, end to end: the program
// run as a user runs it on copies of the files, then its result files read back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "output/output_names.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Runs the program in `dir` (home and configuration of its own there); returns its exit code.
int morvelan(const test::TempDir& dir, const std::string& args) {
    const std::string d = dir.path.string();
    return test::runProgram({d, dir.file("config"), d, d}, "--quiet " + args).exitCode;
}

// Copies a shared recording into `dir` (the shared folder is read-only) and returns the copy.
std::string copyRecording(const test::TempDir& dir, const std::string& name) {
    const std::string to = dir.file(name);
    fs::copy_file(test::testDataDir() + "/" + name, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    return to;
}

// Result text files have an upper-case file name.
std::string upperName(const std::string& path) {
    std::string out = path;
    for (std::size_t i = fileNameStart(out); i < out.size(); ++i) {
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

struct Event {
    std::string type, time, episode, timeMs;  // as written in the event table
    std::string mark;                         // scan file record mark
    float amplitude = 0.0f;                   // scan file record header, 32-bit
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// The events of a run: the event table's rows (after its name and column headers) and the scan
// file's record headers (512-byte header block, then per record 512 bytes of header and
// 4 × 512 bytes of samples with the default export length).
std::vector<Event> readEvents(const std::string& dataFile) {
    std::vector<Event> events;
    const std::string table = test::readFileBytes(upperName(eventTablePath(dataFile)));
    std::size_t start = 0;
    for (int line = 0; start < table.size(); ++line) {
        const std::size_t end = table.find("\r\n", start);
        const std::string text = table.substr(start, end - start);
        start = end == std::string::npos ? table.size() : end + 2;
        if (line < 2 || text.empty()) continue;
        const std::vector<std::string> c = cells(text);
        if (c.size() < 16) return {};
        events.push_back({c[1], c[2], c[13], c[15], "", 0.0f});
    }
    const std::string scan = test::readFileBytes(scanFilePath(dataFile));
    const std::size_t record = 512 * 5;
    for (std::size_t r = 0; r < events.size(); ++r) {
        const std::size_t at = 512 + r * record;
        if (at + 512 > scan.size()) return {};
        const auto* h = reinterpret_cast<const unsigned char*>(scan.data()) + at;
        events[r].mark.assign(reinterpret_cast<const char*>(h), 8);
        events[r].amplitude = loadF32(h + 30);
    }
    return events;
}

const char* const kInwardTrigger = "--set \"Diff. trigger ([+-]pa/ms)=-4\" ";

// 171116sh_0020.abf (ABF 2, 0.122 pA per count) and its ABF 1.3 re-save (0.0305 pA per count)
// hold the same samples to about one count: the same events must come out, at the same times and
// of the same types, with amplitudes within 0.1 pA. Each file runs in a batch of its own, because
// a batch carries the detection state (the running baseline and whether the last event had
// decayed) from one file to the next: run together, the second file's first two events are
// typed against the first file's last event instead of a fresh start (Type III rather than
// Type I and II, and the first one measured on the short Type III baseline).
TEST(Abf2Batch, SameEventsAsItsAbf13Resave) {
    if (test::testDataDir().empty()) GTEST_SKIP() << "test recordings not present";
    test::TempDir dir2, dir1;
    const std::string abf2 = copyRecording(dir2, "171116sh_0020.abf");
    const std::string abf1 = copyRecording(dir1, "171116sh_0020_saved.abf");
    ASSERT_EQ(morvelan(dir2, kInwardTrigger + ("'" + abf2 + "'")), 0);
    ASSERT_EQ(morvelan(dir1, kInwardTrigger + ("'" + abf1 + "'")), 0);
    const std::vector<Event> a = readEvents(abf2), b = readEvents(abf1);
    ASSERT_GT(a.size(), 150u);  // about 3 PSCs per second over 70 s
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1) + " at " + a[i].time + " s");
        EXPECT_EQ(a[i].type, b[i].type);
        EXPECT_EQ(a[i].mark, b[i].mark);
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].episode, b[i].episode);
        EXPECT_EQ(a[i].timeMs, b[i].timeMs);
        EXPECT_NEAR(a[i].amplitude, b[i].amplitude, 0.1f);
        EXPECT_LT(a[i].amplitude, 0.0f);  // inward
    }
}

// Every ABF 2 recording runs to the end in one batch, with its event table, summary statistics
// and scan file beside it. 17o05026_vc_stim.abf (derivative noise about 0.5 pA/ms SD) is run with
// a trigger of -2 pA/ms: its dense spontaneous PSCs give several hundred events, and the evoked
// PSC at about 1.17 s is found in each of its 8 sweeps.
TEST(Abf2Batch, EveryAbf2RecordingRunsToTheEnd) {
    if (test::testDataDir().empty()) GTEST_SKIP() << "test recordings not present";
    test::TempDir dir;
    std::string args = "--set \"Diff. trigger ([+-]pa/ms)=-2\"";
    std::vector<std::string> files;
    for (const char* name : {"171116sh_0020.abf", "17o05026_vc_stim.abf", "File_axon_1.abf",
                             "File_axon_7.abf", "invalidDate-abf2.abf"}) {
        files.push_back(copyRecording(dir, name));
        args += " '" + files.back() + "'";
    }
    ASSERT_EQ(morvelan(dir, args), 0) << test::readFileBytes(dir.file("stderr"));
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const std::string table = upperName(eventTablePath(f));
        EXPECT_TRUE(fs::is_regular_file(table));
        EXPECT_TRUE(fs::is_regular_file(upperName(markedPath(eventTablePath(f), 'S'))));
        EXPECT_TRUE(fs::is_regular_file(scanFilePath(f)));
    }
    const std::vector<Event> dense = readEvents(files[1]);
    EXPECT_GT(dense.size(), 500u);
    EXPECT_LT(dense.size(), 1200u);
    bool evoked[8] = {};
    for (const Event& e : dense) {
        const double t = std::stod(e.timeMs);
        const int sweep = std::stoi(e.episode);
        if (t > 1165.0 && t < 1180.0 && e.amplitude < -15.0f && sweep >= 1 && sweep <= 8) {
            evoked[sweep - 1] = true;
        }
    }
    for (int s = 0; s < 8; ++s) EXPECT_TRUE(evoked[s]) << "sweep " << s + 1;
}

}  // namespace
}  // namespace mv

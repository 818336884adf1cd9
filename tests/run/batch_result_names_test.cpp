// A batch whose recordings' usual result names clash (a marker over the only differing
// character, names that differ only in letter case): every result of every recording is written,
// none replaces another, and each renaming is reported through the host, as the desktop
// program's batch meets it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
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

const std::vector<std::string> kRecordings = {"08901003", "08901103", "Cell1", "cell1"};

// Four different episodic recordings: the example with its first 0, 1, 2 or 3 events left out,
// so that results written over one another would show.
SyntheticTrace recordingNumber(std::size_t i) {
    SyntheticTrace trace = test::episodicExample();
    trace.events.erase(trace.events.begin(), trace.events.begin() + static_cast<std::ptrdiff_t>(i));
    return trace;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// File name -> bytes of every file in `folder` but the recordings.
std::map<std::string, std::string> resultsIn(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".abf") continue;
        out[entry.path().filename().string()] = test::readFileBytes(entry.path().string());
    }
    return out;
}

std::string afterPathLine(const std::string& text) {
    return text.substr(text.find("\r\n") + 2);
}

std::string pathLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

struct BatchNamesTest : ::testing::Test {
    test::TempDir dir;
    test::RecordingHost host;

    // Runs the four recordings as one batch, each in `folders[i]` below the test's directory.
    BatchOutcome runFour(const std::vector<std::string>& folders) {
        test::RunHarness run;
        for (const char* item :
             {"Output Episode Summary?=1", "Output raster file?=1", "Output Rasters w/ Epis?=1",
              "Trigger delay (ms)=50", "Period to Ignore (ms)=10", "Trigger duration (ms)=100"}) {
            run.set(item);
        }
        BatchSelection selection;
        for (std::size_t i = 0; i < kRecordings.size(); ++i) {
            const fs::path folder = dir.path / folders[i];
            fs::create_directories(folder);
            const std::string path = (folder / (kRecordings[i] + ".abf")).string();
            EXPECT_TRUE(test::writeExample(path, recordingNumber(i), test::kEpisodicExampleSweep));
            selection.files.push_back(path);
        }
        BatchOutcome outcome;
        runBatch(selection, run.params, run.context(host), &outcome);
        return outcome;
    }
};

TEST_F(BatchNamesTest, EveryResultOfEveryRecordingIsWrittenUnderItsOwnName) {
    // The reference: the same batch with each recording in a folder of its own, where nothing
    // clashes.
    const BatchOutcome apart = runFour({"a", "b", "c", "d"});
    ASSERT_EQ(apart.failed, 0);
    EXPECT_EQ(apart.resultNames.renamed, 0);
    EXPECT_TRUE(host.messages.empty());

    const BatchOutcome together = runFour({"one", "one", "one", "one"});
    ASSERT_EQ(together.failed, 0);
    const std::map<std::string, std::string> written = resultsIn(dir.path / "one");

    // The first of each clashing pair keeps its usual names; the second gets the marker in
    // front of the character it would have covered, or its own name after the table's.
    struct Pair {
        const char* folder;  // where the recording ran alone
        const char* alone;   // the name it has there
        const char* batch;   // the name it has in the batch
    };
    const Pair pairs[] = {
        {"a", "08901003.PRN", "08901003.PRN"},
        {"a", "08901S03.PRN", "08901S03.PRN"},
        {"a", "08901Z03.PRN", "08901Z03.PRN"},
        {"a", "08901W03.PRN", "08901W03.PRN"},
        {"a", "08901R03.PRN", "08901R03.PRN"},
        {"a", "08901003d.sca", "08901003d.sca"},
        {"b", "08901103.PRN", "08901103.PRN"},
        {"b", "08901S03.PRN", "08901S103.PRN"},
        {"b", "08901Z03.PRN", "08901Z103.PRN"},
        {"b", "08901W03.PRN", "08901W103.PRN"},
        {"b", "08901R03.PRN", "08901R103.PRN"},
        {"b", "08901103d.sca", "08901103d.sca"},
        {"c", "CELL1.PRN", "CELL1.PRN"},
        {"c", "CESL1.PRN", "CESL1.PRN"},
        {"c", "CEZL1.PRN", "CEZL1.PRN"},
        {"c", "CEWL1.PRN", "CEWL1.PRN"},
        {"c", "CERL1.PRN", "CERL1.PRN"},
        {"c", "Cell1d.sca", "Cell1d.sca"},
        {"d", "CELL1.PRN", "CELL1_cell1.PRN"},
        {"d", "CESL1.PRN", "CESLL1.PRN"},
        {"d", "CEZL1.PRN", "CEZLL1.PRN"},
        {"d", "CEWL1.PRN", "CEWLL1.PRN"},
        {"d", "CERL1.PRN", "CERLL1.PRN"},
        {"d", "cell1d.sca", "cell1d.sca"},
        // The parameter copies follow their event tables.
        {"a", "08901003_params.mvl", "08901003_params.mvl"},
        {"b", "08901103_params.mvl", "08901103_params.mvl"},
        {"c", "CELL1_params.mvl", "CELL1_params.mvl"},
        {"d", "CELL1_params.mvl", "CELL1_cell1_params.mvl"},
    };
    std::map<std::string, std::size_t> aloneCount;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.batch);
        const std::map<std::string, std::string> alone = resultsIn(dir.path / p.folder);
        aloneCount[p.folder] = alone.size();
        ASSERT_TRUE(alone.count(p.alone));
        ASSERT_TRUE(written.count(p.batch));
        const std::string& bytes = written.at(p.batch);
        const std::string& own = alone.at(p.alone);
        if (std::string(p.batch).ends_with(".sca") || std::string(p.batch).ends_with(".mvl")) {
            EXPECT_EQ(bytes, own);  // no path inside
            continue;
        }
        EXPECT_EQ(afterPathLine(bytes), afterPathLine(own));
        // The path line names this very file (letter case aside, as always).
        EXPECT_EQ(upper(pathLine(bytes)), upper((dir.path / "one" / p.batch).string()));
    }
    // Nothing else was written, alone or together.
    EXPECT_EQ(written.size(), std::size(pairs));
    for (const auto& [folder, count] : aloneCount) EXPECT_EQ(count, 7u) << folder;
    // The four recordings differ: their event tables do.
    EXPECT_NE(afterPathLine(written.at("08901003.PRN")), afterPathLine(written.at("08901103.PRN")));
    EXPECT_NE(afterPathLine(written.at("CELL1.PRN")), afterPathLine(written.at("CELL1_cell1.PRN")));

    // Nine renamings (the four marker files of 08901103, the table and four marker files of
    // cell1), each through the host, each naming both recordings.
    EXPECT_EQ(together.resultNames.renamed, 9);
    ASSERT_EQ(host.messages.size(), 9u);
    const std::string one = (dir.path / "one").string() + "/";
    for (const test::Message& m : host.messages) {
        EXPECT_EQ(m.caption, "MORVELAN");
        const bool numbered = m.text.find("08901103.abf") != std::string::npos;
        const std::string other = numbered ? "08901003.abf" : "Cell1.abf";
        const std::string self = numbered ? "08901103.abf" : "cell1.abf";
        EXPECT_NE(m.text.find("of " + one + self + " was written as"), std::string::npos) << m.text;
        EXPECT_NE(m.text.find("of " + one + other + "."), std::string::npos) << m.text;
    }
}

}  // namespace
}  // namespace mv

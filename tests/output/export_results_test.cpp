/*
 * Runs the whole export on a small two-sweep recording and checks which files appear, in which
 * order the stages run and how a failed open affects the result. The fixture turns on the episode
 * summary and rasters; tests switch stages off or point dataFile at a directory that does not
 * exist. Failures show up in the recording host's messages and beeps.
 */
#include "output/export_results.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/event_rows.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

using test::Row;

struct Fixture {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams params;
    FrameGeometry geometry;
    ProgressState progress;
    test::EpisodeArrays arrays;
    std::string dataFile = dir.file("08901003.abf");
    // With sweeps of 1000 ms the first event lies in sweep 1 and the second 500 ms into sweep 2.
    EventTable table = test::makeTable({Row{100.0f, '1', -10.0f, 1.0f, 2.0f, 3.0f, 6.0f, -40.0f},
                                        Row{1500.0f, '2', -12.0f, 1.0f, 2.0f, 3.0f, 6.0f, -40.0f}});

    // The summary and table switches are not set here, so the five-file test relies on their
    // defaults being on.
    Fixture() {
        geometry.episodicFrames = true;
        params.episodeSummary = 'Y';
        params.rasterFile = 'Y';
        params.rasterWithEpisodes = 'Y';
        geometry.frameDurationMs = 1000.0f;
        geometry.frameCount = 2;
    }
    int run() {
        return exportResults("", dataFile, table, arrays.episode, arrays.epoch, params, geometry,
                             progress, host);
    }
};

TEST(ExportResults, WritesEveryFileThatIsOn) {
    Fixture f;
    ASSERT_EQ(f.run(), 1);
    for (const char* name :
         {"08901003.PRN", "08901S03.PRN", "08901Z03.PRN", "08901W03.PRN", "08901R03.PRN"}) {
        EXPECT_TRUE(std::filesystem::exists(f.dir.file(name))) << name;
    }
    EXPECT_EQ(f.progress.phaseText, "Exporting Ascii File");
    EXPECT_TRUE(f.host.messages.empty());
    // Counting the directory entries also catches temporary files, which are made beside the final
    // ones.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 5);  // nothing else left behind
}

TEST(ExportResults, StagesInOrderAndTheConsoleGivesUpOnTheTableOnce) {
    Fixture f;
    // A failed episode summary would end the export before the table is tried.
    f.params.episodeSummary = 'N';
    f.dataFile = f.dir.file("missing/08901003.abf");
    EXPECT_EQ(f.run(), 0);
    ASSERT_EQ(f.host.messages.size(), 2u);
    EXPECT_NE(f.host.messages[0].text.find("08901S03.PRN"), std::string::npos);
    EXPECT_NE(f.host.messages[1].text.find("08901003.PRN"), std::string::npos);
    // Two opens fail but only the table's beeps, as it is the one that offers a retry.
    EXPECT_EQ(f.host.beeps, 1);
    // The table stage still classified the events for its episode columns.
    EXPECT_EQ(f.arrays.episode[2], 1);
}

TEST(ExportResults, TheTableIsWrittenOnceARetrySucceeds) {
    Fixture f;
    f.params.episodeSummary = 'N';
    f.params.exportSummary = 'N';
    f.dataFile = f.dir.file("later/08901003.abf");
    // One message in the end shows that the first retry worked and the other two were not needed.
    f.host.retriesAllowed = 3;
    f.host.beforeRetry = [&] { std::filesystem::create_directories(f.dir.path / "later"); };
    EXPECT_EQ(f.run(), 1);
    EXPECT_EQ(f.host.messages.size(), 1u);
    const std::string table = test::readFileBytes(f.dir.file("later/08901003.PRN"));
    // Episode 2, epoch code 1 printed as 2, and 1500 - 1000 = 500 ms into the sweep.
    EXPECT_TRUE(table.ends_with("\t2\t2\t500.0\r\n")) << table;
}

}  // namespace
}  // namespace mv

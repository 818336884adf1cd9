#include "output/episode_summary.h"

#include <gtest/gtest.h>

#include "output/epoch_classification.h"
#include "output/event_rows.h"
#include "output/export_results.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

using test::Row;

// Sweeps of 1000 ms, stimulus at 200 ms, no trigger duration (so no Post epoch), 20 ms of
// direct excitation ignored, 4 sweeps. Sweep 1: a Pre event, one exactly at the delay
// (triggered), one in the direct-excitation window (ignored) and a Type III one exactly at the
// sweep's end (triggered, no baseline). Sweep 2: none. Sweep 3: one. Sweep 4: none.
struct Fixture {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams params;
    FrameGeometry geometry;
    ProgressState progress;
    test::EpisodeArrays arrays;
    std::string dataFile = dir.file("08901003.abf");
    EventTable table = test::makeTable({
        //  time      type  amp     rise  w25    half    w90    charge   baseline
        Row{100.0f, '1', -10.0f, 1.0f, 2.0f, 4.0f, 8.0f, -50.0f, -5.0f},
        Row{200.0f, '2', -20.0f, 2.0f, -1.0f, -1.0f, -1.0f, -1.0f, -7.0f},
        Row{210.0f, '1', -30.0f, 9.0f, 9.0f, 9.0f, 9.0f, -9.0f, -99.0f},
        Row{1000.0f, '3', -40.0f, 3.0f, 3.0f, 6.0f, 12.0f, -100.0f, -100.0f},
        Row{2300.5f, '1', -50.0f, 4.0f, 2.5f, 5.0f, 10.0f, -200.0f, -9.0f},
    });

    Fixture() {
        geometry.episodicFrames = true;
        params.episodeSummary = 'Y';
        params.rasterFile = 'Y';
        params.rasterWithEpisodes = 'Y';
        params.exportSummary = 'N';
        params.exportAscii = 'Y';
        geometry.frameDurationMs = 1000.0f;
        geometry.frameCount = 4;
        params.sweepTriggerDelayMs = 200.0f;
        params.sweepTriggerDurationMs = 0.0f;
        params.ignorePeriodMs = 0.0f;
        params.directExcIgnoreMs = 20.0f;
        params.tauEstimateMs = 40.0f;
        // Per-sweep window means from detection, rows 1..4.
        const float pre[] = {-3.0f, 0.0f, 1.0f, 0.0f};
        const float triggered[] = {-12.5f, 0.0f, -20.0f, 0.0f};
        const float post[] = {-4.0f, 0.0f, 2.0f, 0.0f};
        const float direct[] = {-8.0f, 0.0f, 0.5f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            table.episodePrePa[k + 1] = pre[k];
            table.episodeTriggeredPa[k + 1] = triggered[k];
            table.episodePostPa[k + 1] = post[k];
            table.episodeDirectPa[k + 1] = direct[k];
        }
    }
    int run() {
        return exportResults("", dataFile, table, arrays.episode, arrays.epoch, params, geometry,
                             progress, host);
    }
    std::string pathLine(const char* name) const { return dir.file(name) + "\r\n"; }
};

const char* const kLine2 =
    "\tEvents\t\t\tFreq (Hz)\t\t\tMean PSC (pA)\t\t\tBaseline(pA)\t\t\tMean current (pA)\t\t"
    "\tNet Current (pA)\t\t\tCharge(pC)\t\t\tCumulative Amp. (pA)\t\t"
    "\tPSC charge (pC)[est.tauD,w=40.0ms]\t\t\tmean psc I (pA)\t\t\tmean rise time (ms)\t\t"
    "\tmean halfwidth (ms)\t\t\tnet psc I/Q (pA/pC) or mean direct response\t\t"
    "\tfirst triggered event rise time, latency or amplitude (ms, pA)\t\t";

const char* const kLine3 =
    "Episode\tPre (0 to 200; 200 ms)\ttriggered (200 to 1000; 800 ms)\t"
    "Post (200 to 1000; 800 ms)"
    "\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost"
    "\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost"
    "\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost"
    "\tPre\ttriggered\tPost";

// Without events: zeros, except the rates of the Post epoch, which has no length (0 / 0).
std::string emptyEpisode(int n) {
    return std::to_string(n) +
           "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"
           "\t0\t0\tnan\t0\t0\t0\t0\t0\t0\tnan\tnan\t0\t-1\t-1\t0\r\n";
}

TEST(EpisodeSummary, ByteForByte) {
    Fixture f;
    ASSERT_EQ(f.run(), 1);
    const std::string expected =
        f.pathLine("08901Z03.PRN") + kLine2 + "\r\n" + kLine3 + "\r\n" +
        "1\t1\t2\t0\t5\t2.5\t0\t-10\t-30\t0\t-5\t-7\t0\t-3\t-12.5\t-4\t2\t-5.5\t3\t0.4\t-4.4\t0"
        "\t-10\t-60\t0\t-0.4\t-2.4\t0\t-2\t-3\tnan\t1\t2.5\t0\t4\t6\t0\tnan\tnan\t-3\t2\t0\t-"
        "20\r\n" +
        emptyEpisode(2) +
        "3\t0\t1\t0\t0\t1.25\t0\t0\t-50\t0\t0\t-9\t0\t1\t-20\t2\t10\t-11\t11\t2\t-8.8\t0"
        "\t0\t-50\t0\t0\t-2\t0\t0\t-2.5\tnan\t0\t4\t0\t0\t5\t0\tnan\tnan\t0.5\t4\t100.5\t-50\r\n" +
        emptyEpisode(4);
    EXPECT_EQ(test::readFileBytes(f.dir.file("08901Z03.PRN")), expected);
}

TEST(EpisodeSummary, Rasters) {
    Fixture f;
    ASSERT_EQ(f.run(), 1);
    EXPECT_EQ(test::readFileBytes(f.dir.file("08901W03.PRN")),
              f.pathLine("08901W03.PRN") + "1\t100.0\t200.0\t1000.0\r\n2\r\n3\t300.5\r\n4\r\n");
    EXPECT_EQ(test::readFileBytes(f.dir.file("08901R03.PRN")),
              f.pathLine("08901R03.PRN") +
                  "100.0\t200.0\t1000.0\t\r\n1\t1\t1\t\r\n\r\n\r\n300.5\t\r\n3\t\r\n\r\n\r\n");
}

// Each event keeps its own sweep: the last sweeps, which hold no events, must not take over the
// last event (read literally, sweep 4 would rescan it and call it a Pre event at -699.5 ms).
TEST(EpisodeSummary, EventTableColumnsWithEachRowInItsOwnSweep) {
    for (char summary : {'Y', 'N'}) {
        SCOPED_TRACE(summary);
        Fixture f;
        f.params.episodeSummary = summary;
        ASSERT_EQ(f.run(), 1);
        const std::string table = test::readFileBytes(f.dir.file("08901003.PRN"));
        const char* ends[] = {"\t1\t1\t100.0\r\n", "\t1\t2\t200.0\r\n", "\t1\t5\t210.0\r\n",
                              "\t1\t2\t1000.0\r\n", "\t3\t2\t300.5\r\n"};
        std::size_t from = 0;
        for (const char* end : ends) {
            const auto at = table.find(end, from);
            ASSERT_NE(at, std::string::npos) << end << "\n" << table;
            from = at + 1;
        }
        EXPECT_EQ(f.arrays.episode[5], 2);
        EXPECT_EQ(f.arrays.epoch[5], 1);
    }
}

TEST(EpisodeSummary, RasterFilesOnlyWhenAsked) {
    Fixture f;
    f.params.rasterFile = 'N';
    f.params.rasterWithEpisodes = 0;
    ASSERT_EQ(f.run(), 1);
    EXPECT_FALSE(test::readFileBytes(f.dir.file("08901Z03.PRN")).empty());
    EXPECT_TRUE(test::readFileBytes(f.dir.file("08901W03.PRN")).empty());
    EXPECT_TRUE(test::readFileBytes(f.dir.file("08901R03.PRN")).empty());
}

TEST(EpisodeSummary, NotWrittenForContinuousRecordings) {
    Fixture f;
    f.geometry.episodicFrames = false;
    ASSERT_EQ(f.run(), 1);
    EXPECT_TRUE(test::readFileBytes(f.dir.file("08901Z03.PRN")).empty());
    const std::string table = test::readFileBytes(f.dir.file("08901003.PRN"));
    EXPECT_EQ(table.find("Epidosde"), std::string::npos);
}

TEST(EpochCode, Boundaries) {
    EpochTimes t;
    t.delay = 200;
    t.duration = 100;
    t.ignore = 50;
    t.directExc = 20;
    t.frame = 1000;
    struct Case {
        float r;
        int code;
    };
    const Case cases[] = {
        {10, 4},                // inside the period to ignore
        {50, 0},                // the ignore period ends: Pre
        {199.9f, 0}, {200, 1},  // exactly at the delay: triggered
        {210, 4},               // direct excitation
        {220, 1},               // its end counts as triggered
        {320, 1},               // D + U + X is still triggered
        {320.5f, 2},            // Post
    };
    for (const auto& c : cases) EXPECT_EQ(epochCode(c.r, t), c.code) << c.r;
    t.delay = 0;
    t.duration = 0;
    t.ignore = 0;
    t.directExc = 0;
    EXPECT_EQ(epochCode(0, t), 1);
    EXPECT_EQ(epochCode(999, t), 1);
}

TEST(EpisodeSummary, DivisionsByZeroReadBackAsNumbers) {
    // Delay equal to the period to ignore: the Pre epoch has no length, its rate is infinite.
    Fixture f;
    f.params.ignorePeriodMs = 200.0f;
    ASSERT_EQ(f.run(), 1);
    const std::string text = test::readFileBytes(f.dir.file("08901Z03.PRN"));
    EXPECT_EQ(text.find("-nan"), std::string::npos);
    EXPECT_NE(text.find("\tnan"), std::string::npos);
    EXPECT_NE(text.find("(200 to 200; 0 ms)"), std::string::npos);
}

TEST(EpisodeSummary, AFileThatCannotBeCreatedStopsTheExport) {
    Fixture f;
    f.dataFile = f.dir.file("missing/08901003.abf");
    f.params.exportSummary = 'Y';
    EXPECT_EQ(f.run(), 0);
    ASSERT_EQ(f.host.messages.size(), 1u);  // the episode summary's only: nothing else was tried
    EXPECT_TRUE(f.host.messages[0].text.find("08901Z03.PRN") != std::string::npos);
    EXPECT_TRUE(f.progress.summaryText.empty());
}

}  // namespace
}  // namespace mv

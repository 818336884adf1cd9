/*
 * Checks the summary statistics of an event table in their two forms: the tab-separated file and
 * the text kept in the progress state. Most tests run the whole result export with only the
 * summary switched on, then read the file back or look at the text. Both forms take their numbers
 * from the same events, first all of them and then each of the types 1 to 3. The last test calls
 * the summary export directly to reach the length limit of the text.
 */
#include "output/summary_statistics.h"

#include <gtest/gtest.h>

#include "output/event_rows.h"
#include "output/export_results.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

using test::Row;

// Four events of types 1, 1, 2, 1: type 1 has two measured half widths (mean only), type 3
// none at all (heading only); one rise time is -1 and counts as such.
EventTable fourEvents() {
    // A width of -1 means not measured and is left out, so the widths of all events have n = 3.
    // The rise time of -1 is averaged like any other value: (1 + 1.5 + 2 - 1) / 4 = 0.875.
    return test::makeTable({
        //  time  type  amp     rise  w25   half   w90
        Row{100, '1', -20.0f, 1.0f, 1.0f, 2.0f, 4.0f},
        Row{200, '1', -22.0f, 1.5f, 1.0f, -1.0f, -1.0f},
        Row{300, '2', -30.0f, 2.0f, 1.0f, 3.0f, 6.0f},
        Row{400, '1', -26.0f, -1.0f, 1.0f, 2.5f, 5.0f},
    });
}

// The data file is never created: the export needs only its name, from which the name of the
// summary is formed. dir has to be declared before dataFile, which is initialised from it.
struct Fixture {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams params;
    FrameGeometry geometry;
    ProgressState progress;
    test::EpisodeArrays arrays;
    std::string dataFile = dir.file("cell1.abf");

    Fixture() {
        params.exportSummary = 'Y';
        params.exportAscii = 'N';
    }
    // Returns the result of the whole export, 1 on success and 0 when the summary file cannot be
    // written.
    int run(const EventTable& table) {
        return exportResults("", dataFile, table, arrays.episode, arrays.epoch, params, geometry,
                             progress, host);
    }
};

TEST(SummaryStatistics, FileByteForByteEndingWithoutLineEnd) {
    Fixture f;
    ASSERT_EQ(f.run(fourEvents()), 1);
    const std::string expected = f.dir.file("ceSl1.PRN") +
                                 "\r\n"
                                 "\t\tMean\tSD\tSE\tN\r\n"
                                 "All Events:\r\n"
                                 "\tAmplitude (pA)\t-24.5\t4.43\t2.22\t4\r\n"
                                 "\tRise time (ms)\t0.875\t1.31\t0.657\t4\r\n"
                                 "\tHalf Width (ms)\t2.5\t0.5\t0.289\t3\r\n"
                                 "\t90% Width (ms)\t5\t1\t0.577\t3\r\n"
                                 "Type 1 events only:\r\n"
                                 "\tAmplitude (pA)\t-22.7\t3.06\t1.76\t3\r\n"
                                 "\tRise time (ms)\t0.5\t1.32\t0.764\t3\r\n"
                                 "\tHalf Width (ms)\t2.25\t\r\n"
                                 "\t90% Width (ms)\t4.5\t\r\n"
                                 "Type 2 events only:\r\n"
                                 "\tAmplitude (pA)\t-30\t\r\n"
                                 "\tRise time (ms)\t2\t\r\n"
                                 "\tHalf Width (ms)\t3\t\r\n"
                                 "\t90% Width (ms)\t6\t\r\n"
                                 "Type 3 events only:";
    // The file is created under the upper-case name, while its first line keeps the letter case of
    // the data file.
    EXPECT_EQ(test::readFileBytes(f.dir.file("CESL1.PRN")), expected);
}

// The same numbers as in the file, but the text starts with the data file's name instead of the
// summary's, uses bare line feeds and labels each figure. Rows with fewer than three values again
// stop after the mean.
TEST(SummaryStatistics, Text) {
    Fixture f;
    ASSERT_EQ(f.run(fourEvents()), 1);
    const std::string expected = f.dataFile +
                                 "\n\nAll Events:"
                                 "\n\tAmplitude (pA) -24.5 +/- 4.43 (sd), 2.22 (se), n = 4"
                                 "\n\tRise time (ms) 0.875 +/- 1.31 (sd), 0.657 (se), n = 4"
                                 "\n\tHalf Width (ms) 2.5 +/- 0.5 (sd), 0.289 (se), n = 3"
                                 "\n\t90% Width (ms) 5 +/- 1 (sd), 0.577 (se), n = 3"
                                 "\n\nType 1 events only:"
                                 "\n\tAmplitude (pA) -22.7 +/- 3.06 (sd), 1.76 (se), n = 3"
                                 "\n\tRise time (ms) 0.5 +/- 1.32 (sd), 0.764 (se), n = 3"
                                 "\n\tHalf Width (ms) 2.25"
                                 "\n\t90% Width (ms) 4.5"
                                 "\n\nType 2 events only:"
                                 "\n\tAmplitude (pA) -30"
                                 "\n\tRise time (ms) 2"
                                 "\n\tHalf Width (ms) 3"
                                 "\n\t90% Width (ms) 6"
                                 "\n\nType 3 events only:";
    EXPECT_EQ(f.progress.summaryText, expected);
}

// Without events the export still succeeds, and every heading is written with no rows beneath it.
TEST(SummaryStatistics, NoEventsGivesHeadingsOnly) {
    Fixture f;
    ASSERT_EQ(f.run(test::makeTable({})), 1);
    EXPECT_EQ(test::readFileBytes(f.dir.file("CESL1.PRN")),
              f.dir.file("ceSl1.PRN") +
                  "\r\n\t\tMean\tSD\tSE\tN\r\nAll Events:\r\nType 1 events only:\r\n"
                  "Type 2 events only:\r\nType 3 events only:");
    EXPECT_EQ(f.progress.summaryText, f.dataFile +
                                          "\n\nAll Events:\n\nType 1 events only:\n\n"
                                          "Type 2 events only:\n\nType 3 events only:");
}

TEST(SummaryStatistics, EqualValuesGiveZeroSpreadWhenRoundingGoesNegative) {
    // Three times 1.1: in 32-bit sums the variance comes out just below zero.
    Fixture f;
    // Three rows are the fewest for which a spread is printed. The root of a negative variance
    // would be NaN, so the expected zeros show that it is caught before the root is taken.
    const EventTable table = test::makeTable({Row{100, '3', 1.1f, 1.1f, -1, -1, -1},
                                              Row{200, '3', 1.1f, 1.1f, -1, -1, -1},
                                              Row{300, '3', 1.1f, 1.1f, -1, -1, -1}});
    ASSERT_EQ(f.run(table), 1);
    EXPECT_NE(f.progress.summaryText.find("\n\tAmplitude (pA) 1.1 +/- 0 (sd), 0 (se), n = 3"),
              std::string::npos)
        << f.progress.summaryText;
}

// With the summary switched off, the text of an earlier run must survive untouched.
TEST(SummaryStatistics, TextKeptWhenOffAndBuiltWhenTheFileFails) {
    Fixture f;
    f.progress.summaryText = "earlier file";
    f.params.exportSummary = 'N';
    ASSERT_EQ(f.run(fourEvents()), 1);
    EXPECT_EQ(f.progress.summaryText, "earlier file");

    f.params.exportSummary = 'Y';
    // The folder "missing" does not exist, so the file cannot be opened. The export returns 0 with
    // one message, yet the complete text replaces the earlier one.
    f.dataFile = f.dir.file("missing/cell1.abf");
    EXPECT_EQ(f.run(fourEvents()), 0);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_TRUE(f.progress.summaryText.starts_with(f.dataFile + "\n\nAll Events:"));
    EXPECT_TRUE(f.progress.summaryText.ends_with("\n\nType 3 events only:"));
}

// The fixture serves only for its temporary folder; host and progress are separate objects.
TEST(SummaryStatistics, TextStopsAtItsLimit) {
    test::RecordingHost host;
    Fixture f;
    ProgressState progress;
    const std::string longName(5000, 'n');
    // The overlong name goes only into the text, while the file gets a normal path and can be
    // written. The name alone has to fill the text, so the check holds only while
    // kSummaryTextLimit is at most 5000.
    exportSummaryStatistics(longName, usualResultFile("", f.dir.file("a.abf"), ResultKind::summary),
                            fourEvents(), 4, progress, host);
    EXPECT_EQ(progress.summaryText, longName.substr(0, kSummaryTextLimit));
}

}  // namespace
}  // namespace mv

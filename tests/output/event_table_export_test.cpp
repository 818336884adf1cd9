/*
 * Checks the tab-separated event table, both as the file a whole export leaves and as single rows
 * and headers built directly. Hand-made tables go through exportResults into a temporary
 * directory, and the tests compare the file's bytes, the progress the host recorded and the return
 * value. Each test makes its own fixture, so no progress or cancel state carries over.
 */
#include "output/event_table_export.h"

#include <gtest/gtest.h>

#include "output/event_rows.h"
#include "output/export_results.h"
#include "output/output_names.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

// The last two columns are derived: wtdtau is charge over amplitude, decay ratio is half-width
// over 90% width.
const char* const kHeader13 =
    "\"Event #\"\t\"Event type\"\t\"times (sec)\"\t\"interval (sec)\"\t\"10-90 rise time (ms)\"\t"
    "\"25%-width (ms)\"\t\"half-width (ms)\"\t\"90% width (ms)\"\t\"amplitude (pA)\"\t"
    "\"Cum. Prob.\"\t\"Charge(fC)\"\t\"wtdtau(ms)\"\t\"decay ratio\"";
// Starts with a tab because it is appended to the thirteen-column header, which ends without one.
const char* const kHeader16Extra = "\t\"Epidosde #\"\t\"Epoch #\"\t\"Event time (ms)\"";

// Three events that between them hit the cell rules: a time below 0.1 s in exponent form, one
// right-aligned, one that loses a decimal; unmeasured widths; charge -1; amplitude 0.
EventTable threeEvents() {
    using test::Row;
    return test::makeTable({
        //  time ms    type  amp       rise    w25   half  w90   charge
        Row{12.0f, '1', -23.456f, 0.5f, 1.2f, 2.5f, 5.0f, -100.0f},
        Row{12345.6f, '2', 0.0f, -1.0f, -1.0f, -1.0f, 0.0f, 3.5f},
        Row{12345678.0f, '3', 123456.0f, 1.234f, 0.8f, 3.0f, -1.0f, -1.0f},
    });
}

// dir has to stay the first member: the two path initialisers below call it, and members are
// initialised in declaration order.
struct Fixture {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams params;
    FrameGeometry geometry;
    ProgressState progress;
    test::EpisodeArrays arrays;
    std::string dataFile = dir.file("cell1.abf");
    // The name on disk is upper-cased, while the file's first line keeps the spelling passed in,
    // see pathLine().
    std::string tableFile = dir.file("CELL1.PRN");

    Fixture() {
        params.exportSummary = 'N';
        params.exportAscii = 'Y';
    }
    int run(const EventTable& table) {
        return exportResults("", dataFile, table, arrays.episode, arrays.epoch, params, geometry,
                             progress, host);
    }
    std::string pathLine() const { return dir.file("cell1.PRN") + "\r\n"; }
};

// Row 1: 12 ms is 0.012 s, wtdtau is -100 / -23.456 = 4.26, the ratio 2.5 / 5 = 0.5, and there is
// no earlier event to give an interval. Row 3: the interval 12345.678 - 12.3456 = 12333.33 keeps
// four significant digits, so 12330, and the amplitude keeps three, so 123000.
TEST(EventTable, ThirteenColumnsByteForByte) {
    Fixture f;
    ASSERT_EQ(f.run(threeEvents()), 1);
    const std::string expected =
        f.pathLine() + kHeader13 + "\r\n" +
        "1\t1\t1.2000e-2\t\t0.5\t1.2\t2.5\t5\t-23.5\t0.3333\t-100\t4.26\t0.5\r\n"
        "2\t2\t   12.346\t12.33\t-1\t\t\t0\t0\t0.6667\t3.5\t \t\r\n"
        "3\t3\t12345.68 \t12330\t1.23\t0.8\t3\t\t123000\t1\t\t\t\r\n";
    EXPECT_EQ(test::readFileBytes(f.tableFile), expected);
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(EventTable, NoEventsGivesThePathAndHeaderLines) {
    Fixture f;
    ASSERT_EQ(f.run(test::makeTable({})), 1);
    EXPECT_EQ(test::readFileBytes(f.tableFile), f.pathLine() + kHeader13 + "\r\n");
}

TEST(EventTable, ProgressAfterEachRowWhenThePercentageGrows) {
    Fixture f;
    ASSERT_EQ(f.run(threeEvents()), 1);
    ASSERT_EQ(f.host.shown.size(), 3u);
    const char* status[] = {"Writing summary record       1 of       3.",
                            "Writing summary record       2 of       3.",
                            "Writing summary record       3 of       3."};
    // One of three rows is 33.3 percent and shows as 34, so the value is rounded up, not to the
    // nearest.
    const int percent[] = {34, 67, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.host.shown[i].phase, "Exporting Ascii File");
        EXPECT_EQ(f.host.shown[i].status, status[i]);
        EXPECT_EQ(f.host.shown[i].percent, percent[i]);
    }
}

// The cancel arrives with the second progress report, when row 2 is already written, so only row 3
// is missing. Cancelling still returns 1 and finishes the file. Cumulative probabilities keep the
// full count: row 2 stays 2 / 3 = 0.6667.
TEST(EventTable, CancelLeavesAWellFormedShorterTable) {
    Fixture f;
    f.host.onDraw = [&] {
        if (f.host.shown.size() == 2) f.progress.lastButton.store(ControlButton::cancel);
    };
    ASSERT_EQ(f.run(threeEvents()), 1);
    const std::string expected =
        f.pathLine() + kHeader13 + "\r\n" +
        "1\t1\t1.2000e-2\t\t0.5\t1.2\t2.5\t5\t-23.5\t0.3333\t-100\t4.26\t0.5\r\n"
        "2\t2\t   12.346\t12.33\t-1\t\t\t0\t0\t0.6667\t3.5\t \t\r\n";
    EXPECT_EQ(test::readFileBytes(f.tableFile), expected);
}

// A stage that is switched off counts as success, hence the 1.
TEST(EventTable, SkippedWhenExportAsciiIsOff) {
    Fixture f;
    f.params.exportAscii = 'N';
    ASSERT_EQ(f.run(threeEvents()), 1);
    EXPECT_TRUE(test::readFileBytes(f.tableFile).empty());
}

TEST(EventTable, CellRules) {
    using test::Row;
    struct Case {
        const char* what;
        Row row;
        const char* cells;  // columns 5 .. 13 of a single-row table
    };
    // With charge -40 and amplitude -10, wtdtau is 4; widths 3 and 6 give the ratio 0.5. The
    // charge rule goes before the amplitude rule: charge -1 with amplitude 0 leaves wtdtau empty,
    // not a space.
    const Case cases[] = {
        {"all measured", Row{500, '1', -10, 1, 2, 3, 6, -40}, "1\t2\t3\t6\t-10\t1\t-40\t4\t0.5"},
        {"rise not measured still written", Row{500, '1', -10, -1, 2, 3, 6, -40},
         "-1\t2\t3\t6\t-10\t1\t-40\t4\t0.5"},
        {"negative widths empty", Row{500, '1', -10, 1, -1, -1, -1, -40},
         "1\t\t\t\t-10\t1\t-40\t4\t"},
        {"charge exactly -1 empties charge and wtdtau", Row{500, '1', 0, 1, 2, 3, 6, -1},
         "1\t2\t3\t6\t0\t1\t\t\t0.5"},
        {"amplitude 0 gives a single space", Row{500, '1', 0, 1, 2, 3, 6, 7},
         "1\t2\t3\t6\t0\t1\t7\t \t0.5"},
        {"90% width zero empties the ratio", Row{500, '1', -10, 1, 2, 3, 0, -40},
         "1\t2\t3\t0\t-10\t1\t-40\t4\t"},
        {"half width zero gives ratio 0", Row{500, '1', -10, 1, 2, 0, 6, -40},
         "1\t2\t0\t6\t-10\t1\t-40\t4\t0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EventTable table = test::makeTable({c.row});
        const std::string line = eventTableRow(table, 1, 1, 0, false, 0, 0, 0);
        // The leading cells are the same for each case: 500 ms as right-aligned seconds, then an
        // empty interval.
        EXPECT_EQ(line, std::string("1\t1\t    0.500\t\t") + c.cells);
    }
}

TEST(EventTable, HeaderColumnsWithoutTrailingTab) {
    EXPECT_EQ(eventTableHeader(false), kHeader13);
    EXPECT_EQ(eventTableHeader(true), std::string(kHeader13) + kHeader16Extra);
}

}  // namespace
}  // namespace mv

/*
 * Checks the table that ties labels, types and ranges to the fields of a detection record.
 * Building it fills the rows, the page layout and the dialog that points at both; afterwards
 * values can be set by label, and the rows can be rebound to another record. The tests compare
 * pointers, type words and page sizes with fixed numbers, so adding, moving or removing a row
 * means updating them. The last test drives the page split alone, with blank rows.
 */
#include "params/param_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "params/detect_params.h"
#include "params/detector_table.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct Built {
    // The rows point into params, and the dialog points at the table and the pages, so all of them
    // must live together and stay in place.
    DetectParams params;
    DialogSpec dialog;
    ParamEntry table[kParamRows];
    PageLayout pages;
    test::RecordingHost host;
    Built() { EXPECT_EQ(buildParamTable(dialog, params, table, pages, host), 1); }
};

TEST(ParamTable, PagesAndNames) {
    Built b;
    // Entry 0 is the number of pages and the sizes follow from entry 1: 10+9+4+7+9+8+5 makes the
    // 52 rows. The names start at entry 0, so the name of a page sits one index below its size.
    const int sizes[] = {7, 10, 9, 4, 7, 9, 8, 5};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.pages.pageSizes[i], sizes[i]) << i;
    const char* names[] = {"Input",      "Detect", "Reject",  "Inverted events",
                           "Sweep Mode", "Output", "Scaling", ""};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(b.pages.pageNames[i], names[i]) << i;
    EXPECT_EQ(b.dialog.table, b.table);
    EXPECT_EQ(b.dialog.pages, &b.pages);
    // Pages count from 0 here: the six pages before page 6 hold 10+9+4+7+9+8 = 47 rows.
    EXPECT_EQ(firstRowOfPage(b.pages, 6), 47);
    EXPECT_EQ(tableRowCount(b.pages), 52);
}

TEST(ParamTable, RowsPointAtTheirFieldsWithTheirTypeWords) {
    Built b;
    struct Case {
        int row;
        const char* label;
        const void* field;
        uint32_t type;
        double lo, hi;
    };
    DetectParams& p = b.params;
    // A type word combines one kind bit with flags. 0x244 is 0x200 for the last row of a page,
    // 0x40 for a range and 0x04 for a real; rows 9, 22 and 46 carry 0x200 because their pages end
    // there.
    const Case cases[] = {
        {0, "Frames", p.frameList, 0x41, 1, 999999},
        {2, "Cal. pos. (1..25)", &p.calPosition, 0x42, 0, 25},
        {4, "Individual traces ", &p.showTraces, 0x10, 0, 0},
        {9, "Filtering (Hz)", &p.filterHz, 0x244, 0, 10000},
        {13, "% trig. level to mark event start", &p.startLevelPct, 0x44, 0.1, 99.9},
        {17, "PSC decay complete (pA) ", &p.decayCompletePa, 0x44, 0.01, 1000},
        {22, "Half width > (negative for <)", &p.halfWidthLimitMs, 0x244, -200, 200},
        {32, "Output raster file?", &p.rasterFile, 0x10, 0, 0},
        {41, "Export Type 2?", &p.exportType[1], 0x10, 0, 0},
        {46, "Auto Shift Baseline", &p.autoShiftBaseline, 0x210, 0, 0},
        {47, "Automatic Vertical Scaling:All,One,Ten,Full,Same", &p.autoScaleMode, 0x08, 0, 0},
        {50, "Maximum dI/dt (pA/ms)", &p.traceMax[1], 0x04, 0, 0},
        {51, "Minimum dI/dt (pA/ms)", &p.traceMin[1], 0x04, 0, 0},
    };
    for (const Case& c : cases) {
        const ParamEntry& e = b.table[c.row];
        EXPECT_STREQ(e.label, c.label) << c.row;
        EXPECT_EQ(e.value, c.field) << c.row;
        EXPECT_EQ(e.typeFlags, c.type) << c.row;
        // The limits are compared only where the flag gives them a meaning; the zeros in the other
        // cases are placeholders.
        if (e.typeFlags & PT_RANGE) {
            EXPECT_EQ(e.minValue, c.lo) << c.row;
            EXPECT_EQ(e.maxValue, c.hi) << c.row;
        }
    }
    // One letter for each choice after the colon of the label, in the same order.
    EXPECT_STREQ(b.table[47].choices, "AOTFS");
}

TEST(ParamTable, RowsBindToAnotherRecordWithoutTouchingTheFirst) {
    Built b;  // bound to b.params, the dialog's record
    // Copied before the change, so it keeps the default trigger and shows that setting a value
    // reached only the bound record.
    DetectParams copy = b.params;
    EXPECT_EQ(setParamByLabel(b.dialog, "Diff. trigger ([+-]pa/ms)", "-7"), 1);
    EXPECT_EQ(b.params.diffTrigger, -7.0f);
    EXPECT_NE(copy.diffTrigger, -7.0f);

    // Rebinding alters the rows in place. The dialog still points at the same table, so setting by
    // label now reaches the copy without further steps.
    bindParamTable(b.table, kParamRows, copy);
    EXPECT_EQ(setParamByLabel(b.dialog, "Maximum dI/dt (pA/ms)", "42"), 1);
    EXPECT_EQ(setParamByLabel(b.dialog, "Export Type 2?", "1"), 1);
    EXPECT_EQ(copy.traceMax[1], 42.0f);
    EXPECT_EQ(copy.exportType[1], 'Y');
    EXPECT_NE(b.params.traceMax[1], 42.0f);
    // Every row now points into the copy, at the variable its locator names there.
    const auto* first = reinterpret_cast<const unsigned char*>(&copy);
    for (int i = 0; i < kParamRows; ++i) {
        ASSERT_NE(b.table[i].locate, nullptr) << i;
        EXPECT_EQ(b.table[i].value, b.table[i].locate(copy)) << i;
        EXPECT_EQ(b.table[i].record, &copy) << i;
        const auto* at = static_cast<const unsigned char*>(b.table[i].value);
        // The address must lie within the bytes of copy; a row left on the first record would
        // fail.
        EXPECT_TRUE(at >= first && at < first + sizeof copy) << i;
    }
    EXPECT_EQ(boundRecord(b.dialog), &copy);
}

TEST(ParamTable, LabelsAreUniqueAndEveryRowHasOneKind) {
    Built b;
    std::set<std::string> labels;
    for (const ParamEntry& e : b.table) {
        ASSERT_NE(e.label, nullptr);
        labels.insert(e.label);
        const uint32_t kind = rowKind(e);
        // A nonzero number with a single bit set gives 0 here: 4 & 3 is 0, while 6 & 5 is 4.
        EXPECT_TRUE(kind && (kind & (kind - 1)) == 0) << e.label;
    }
    // Rows are found by label and labels serve as keys in files, so a duplicate would hide a row.
    EXPECT_EQ(labels.size(), 52u);
}

TEST(ParamTable, DefaultsOfTheRecord) {
    DetectParams p;
    EXPECT_EQ(p.autoScaleMode, 'T');
    EXPECT_EQ(p.frameLength, 2048);
    EXPECT_FLOAT_EQ(p.traceMax[0], 5.0f);
    EXPECT_FLOAT_EQ(p.traceMax[1], 0.0f);
    // The field starts as a zero byte, not 'N', and isYes must take that as no.
    EXPECT_EQ(p.rasterFile, 0);
    EXPECT_FALSE(isYes(p.rasterFile));
    EXPECT_STREQ(p.frameList, "");
}

TEST(ParamTable, PageSplitRules) {
    test::RecordingHost host;
    ParamEntry rows[10];
    PageLayout pages;
    // No page end: one page of all rows.
    ASSERT_EQ(splitPages(rows, 10, pages, host), 1);
    EXPECT_EQ(pages.pageSizes[0], 1);
    EXPECT_EQ(pages.pageSizes[1], 10);
    // Rows after the last page end form a final page.
    rows[2].typeFlags = PT_PAGE_END;
    // Cleared so that sizes from the split before cannot satisfy the checks.
    pages = PageLayout{};
    ASSERT_EQ(splitPages(rows, 10, pages, host), 1);
    // Rows 0 to 2 form the first page and rows 3 to 9 the second, which gives 3 and 7.
    EXPECT_EQ(pages.pageSizes[0], 2);
    EXPECT_EQ(pages.pageSizes[1], 3);
    EXPECT_EQ(pages.pageSizes[2], 7);
    // Eight pages do not fit.
    for (auto& r : rows) r.typeFlags = PT_PAGE_END;
    pages = PageLayout{};
    // Ten page ends ask for ten pages, more than the layout holds.
    EXPECT_EQ(splitPages(rows, 10, pages, host), 0);
    // The same host served the two earlier splits, so a single message also shows that those
    // reported nothing.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Exiting on error");
    EXPECT_EQ(host.messages[0].text, "Error in Dialog Preparation, pagesizes");
}

}  // namespace
}  // namespace mv

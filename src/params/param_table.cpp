/*
 * Builds the rows over a parameter record, cuts them into pages and answers lookups on the result.
 * A row keeps both the pointer to its variable and the locator that found it, so that
 * bindParamTable can aim the same rows at another record later. buildParamTable lists the rows in
 * page order, copies them into the caller's array, lets splitPages work out the page sizes from
 * the end marks and hands table and pages to the dialog last. The row counts come from those page
 * sizes, so they hold only once splitPages has succeeded.
 */
#include "params/param_table.h"

#include <cstring>

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "platform/host.h"

namespace mv {

namespace {

// Names go to pages by position, so their order must follow the page ends in the table; a new page
// end in the middle shifts the names after it.
constexpr const char* kPageNames[kMaxPages] = {"Input",      "Detect", "Reject", "Inverted events",
                                               "Sweep Mode", "Output", "Scaling"};

// A row bound to `p` through `at`, the path to its variable.
ParamEntry boundRow(DetectParams& p, ParamLocator at, uint32_t typeFlags, const char* label) {
    ParamEntry e;
    e.value = at(p);
    e.locate = at;
    e.record = &p;
    e.typeFlags = typeFlags;
    e.label = label;
    return e;
}

// The bounds limit the frame numbers inside the text, not its length. `size` is the whole buffer,
// with its terminating zero.
ParamEntry textRow(DetectParams& p, ParamLocator at, std::size_t size, const char* label,
                   double lo, double hi) {
    ParamEntry e = boundRow(p, at, PT_TEXT | PT_RANGE, label);
    e.minValue = lo;
    e.maxValue = hi;
    e.textCapacity = size;
    return e;
}

ParamEntry yesNoRow(DetectParams& p, ParamLocator at, const char* label, uint32_t extra = 0) {
    return boundRow(p, at, PT_YESNO | extra, label);
}

ParamEntry intRow(DetectParams& p, ParamLocator at, const char* label, double lo, double hi) {
    ParamEntry e = boundRow(p, at, PT_INT | PT_RANGE, label);
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

ParamEntry realRow(DetectParams& p, ParamLocator at, const char* label, double lo, double hi,
                   uint32_t extra = 0) {
    ParamEntry e = boundRow(p, at, PT_REAL | PT_RANGE | extra, label);
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

// Without PT_RANGE both bounds stay 0 and mean nothing.
ParamEntry freeRealRow(DetectParams& p, ParamLocator at, const char* label) {
    return boundRow(p, at, PT_REAL, label);
}

// Only the pointer to `choices` is kept, so the letters must outlive the table; a string literal
// does.
ParamEntry choiceRow(DetectParams& p, ParamLocator at, const char* choices, const char* label) {
    ParamEntry e = boundRow(p, at, PT_CHOICE, label);
    e.choices = choices;
    return e;
}

}  // namespace

int splitPages(const ParamEntry* table, int rows, PageLayout& pages, Host& host) {
    int count = 0;
    int counter = 0;
    for (int i = 0; i < rows; ++i) {
        ++counter;
        // The last row closes a page by itself only after an earlier page end. The parameter table
        // needs this: its final five rows carry no end mark and become page 7.
        if ((table[i].typeFlags & PT_PAGE_END) || (count > 0 && i == rows - 1)) {
            ++count;
            // Tested before the size is stored, so an eighth page is never written. On this
            // failure pageSizes[0] is not set, though earlier sizes have been.
            if (count > kMaxPages) {
                exitBox(host, "Error in Dialog Preparation, pagesizes");
                return 0;
            }
            pages.pageSizes[count] = counter;
            counter = 0;
        }
    }
    // No end mark was met, so the rows form one page; with 0 rows that is one empty page.
    if (count == 0) {
        count = 1;
        pages.pageSizes[1] = rows;
    }
    pages.pageSizes[0] = count;
    return 1;
}

// Pages count from 0 here but their sizes are stored from 1. With sizes 10, 9, 4 and so on, page 2
// starts at 10 + 9 = 19. The second limit in the loop keeps it inside the array when `page` is too
// large.
int firstRowOfPage(const PageLayout& pages, int page) {
    int first = 0;
    for (int p = 1; p <= page && p <= kMaxDialogPages; ++p) first += pages.pageSizes[p];
    return first;
}

int tableRowCount(const PageLayout& pages) {
    // The index just past the last page is the total: 10 + 9 + 4 + 7 + 9 + 8 + 5 = 52 for the
    // parameter table.
    return firstRowOfPage(pages, pages.pageSizes[0]);
}

// Moves pointers only: no parameter value is copied, and bounds stay as they were built, including
// the frame limits taken from the first record. Rows without a locator keep their variable.
void bindParamTable(ParamEntry* table, int rows, DetectParams& record) {
    for (int i = 0; i < rows; ++i) {
        if (!table[i].locate) continue;
        table[i].value = table[i].locate(record);
        table[i].record = &record;
    }
}

int findParamRow(const ParamEntry* table, int rows, const std::string& label) {
    for (int i = 0; i < rows; ++i) {
        // Blanks and case count here, unlike in paramRowByLabel: "PSC decay complete (pA)" without
        // its final blank is not found.
        if (table[i].label && label == table[i].label) return i;
    }
    return -1;
}

int buildParamTable(DialogSpec& dialog, DetectParams& p, ParamEntry (&t)[kParamRows],
                    PageLayout& pages, Host& host) {
// The path to a member of a record, for a row's locator.
#define MV_AT(member) [](DetectParams& r) -> void* { return &r.member; }
    // This order is both the order in the dialog and the order of keys in files. PT_PAGE_END
    // belongs on the last row of a page, so it has to move along when a row is added after it. The
    // locators capture nothing, which lets them convert to plain function pointers.
    const ParamEntry rows[] = {
        // Input
        textRow(p, MV_AT(frameList), sizeof p.frameList, "Frames", p.firstFrame, p.lastFrame),
        yesNoRow(p, MV_AT(showAxes), "Axes"),
        intRow(p, MV_AT(calPosition), "Cal. pos. (1..25)", 0, 25),
        yesNoRow(p, MV_AT(sweepDisplay), "Enable Sweep Display"),
        yesNoRow(p, MV_AT(showTraces), "Individual traces "),
        yesNoRow(p, MV_AT(showEvents), "Individual events"),
        yesNoRow(p, MV_AT(liveStats), "Enable live stats"),
        yesNoRow(p, MV_AT(zeroLines), "Zero Lines?"),
        intRow(p, MV_AT(frameLength), "Frame length (samples)", 64, 30000),
        realRow(p, MV_AT(filterHz), "Filtering (Hz)", 0, 10000, PT_PAGE_END),
        // Detect
        realRow(p, MV_AT(diffWindowMs), "Differentiation window (ms)", 0.1, 200),
        realRow(p, MV_AT(diffTrigger), "Diff. trigger ([+-]pa/ms)", -100, 100),
        realRow(p, MV_AT(triggerDurationMs), "Duration of trigger (ms)", 0.1, 100),
        realRow(p, MV_AT(startLevelPct), "% trig. level to mark event start", 0.1, 99.9),
        realRow(p, MV_AT(peakSearchMs), "Search for peak over X time (ms)", 0.1, 100),
        realRow(p, MV_AT(peakAverageMs), "Average peak over X time (ms)", 0.1, 20),
        realRow(p, MV_AT(maxEventMs), "Max. PSC duration (ms, else: type I)", 0, 2000),
        realRow(p, MV_AT(decayCompletePa), "PSC decay complete (pA) ", 0.01, 1000),
        realRow(p, MV_AT(typeIDeadMs), "Dead time for type I (ms)", 0, 2000, PT_PAGE_END),
        // Reject
        realRow(p, MV_AT(baselineMs), "Type I or II baseline (ms)", 0.1, 20),
        realRow(p, MV_AT(typeIIIBaselineMs), "Type III baseline (ms)", 0.1, 20),
        realRow(p, MV_AT(minAmplitudePa), "Events must be larger than X pA", 0, 200),
        realRow(p, MV_AT(halfWidthLimitMs), "Half width > (negative for <)", -200, 200, PT_PAGE_END),
        // Inverted events
        realRow(p, MV_AT(invertedAmpPct), "Inverted amplitude (% of dtctd peak)", 0, 2000),
        realRow(p, MV_AT(invertWithinMs), "dI/dt must invert within (ms)", 0, 200),
        realRow(p, MV_AT(postRejectMs), "Post-rej when inverted within (ms)", 0, 2000),
        realRow(p, MV_AT(preRejectMs), "Pre-rej when inverted within (ms)", 0, 2000),
        realRow(p, MV_AT(blankThreshold), "Neg. trans. blank thresh. (pA/ms)", 0, 100),
        realRow(p, MV_AT(blankBeforeMs), "Blank event Xms before trans.", 0, 500),
        realRow(p, MV_AT(blankAfterMs), "Blank event Xms after trans.", 0, 500, PT_PAGE_END),
        // Sweep Mode
        yesNoRow(p, MV_AT(overrideFrameLength), "Override Frame Length (~gap free)?"),
        yesNoRow(p, MV_AT(episodeSummary), "Output Episode Summary?"),
        yesNoRow(p, MV_AT(rasterFile), "Output raster file?"),
        yesNoRow(p, MV_AT(rasterWithEpisodes), "Output Rasters w/ Epis?"),
        realRow(p, MV_AT(tauEstimateMs), "Estimated Tau d,w (ms)", 0, 20000),
        realRow(p, MV_AT(ignorePeriodMs), "Period to Ignore (ms)", 0, 20000),
        realRow(p, MV_AT(sweepTriggerDelayMs), "Trigger delay (ms)", 0, 20000),
        realRow(p, MV_AT(directExcIgnoreMs), "Direct Exc. period to ignore (ms)", 0, 20000),
        realRow(p, MV_AT(sweepTriggerDurationMs), "Trigger duration (ms)", 0, 20000, PT_PAGE_END),
        // Output
        intRow(p, MV_AT(exportBlocks), "# of 256pt/blocks to export", 1, 32),
        yesNoRow(p, MV_AT(exportType[0]), "Export Type 1?"),
        yesNoRow(p, MV_AT(exportType[1]), "Export Type 2?"),
        yesNoRow(p, MV_AT(exportType[2]), "Export Type 3?"),
        yesNoRow(p, MV_AT(exportScan), "Export Scan"),
        yesNoRow(p, MV_AT(exportAscii), "Export ASCII"),
        yesNoRow(p, MV_AT(exportSummary), "Export Summary"),
        yesNoRow(p, MV_AT(autoShiftBaseline), "Auto Shift Baseline", PT_PAGE_END),
        // Scaling
        choiceRow(p, MV_AT(autoScaleMode), "AOTFS", "Automatic Vertical Scaling:All,One,Ten,Full,Same"),
        freeRealRow(p, MV_AT(traceMax[0]), "Maximum Current (pA)"),
        freeRealRow(p, MV_AT(traceMin[0]), "Minimum Current (pA)"),
        freeRealRow(p, MV_AT(traceMax[1]), "Maximum dI/dt (pA/ms)"),
        freeRealRow(p, MV_AT(traceMin[1]), "Minimum dI/dt (pA/ms)"),
    };
#undef MV_AT
    constexpr int n = static_cast<int>(sizeof rows / sizeof rows[0]);
    // Must come before the copy, since `t` has room for exactly kParamRows rows.
    if (n > kParamRows) {
        exitBox(host, "Not enough room for dialog menu items");
        return 0;
    }
    for (int i = 0; i < n; ++i) t[i] = rows[i];

    // Clears sizes and names of an earlier build, so that unused pages read as 0 rows and an empty
    // name.
    pages = PageLayout{};
    if (!splitPages(t, n, pages, host)) return 0;
    for (int i = 0; i < pages.pageSizes[0]; ++i) {
        // At most 50 characters are copied; the last byte stays zero from the reset above, so the
        // name is terminated even when cut.
        std::strncpy(pages.pageNames[i], kPageNames[i], kPageNameSize - 1);
    }
    // Reached only on success, so a failed build leaves the dialog's pointers as they were. The
    // dialog holds pointers, so `t` and `pages` must outlive its use of them.
    dialog.table = t;
    dialog.pages = &pages;
    return 1;
}

}  // namespace mv

#include "params/param_table.h"

#include <cstring>

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "platform/host.h"

namespace mv {

namespace {

constexpr const char* kPageNames[kMaxPages] = {"Input",      "Detect", "Reject", "Inverted events",
                                               "Sweep Mode", "Output", "Scaling"};

ParamEntry textRow(char* buffer, std::size_t size, const char* label, double lo, double hi) {
    ParamEntry e;
    e.value = buffer;
    e.typeFlags = PT_TEXT | PT_RANGE;
    e.label = label;
    e.minValue = lo;
    e.maxValue = hi;
    e.textCapacity = size;
    return e;
}

ParamEntry yesNoRow(char& flag, const char* label, uint32_t extra = 0) {
    ParamEntry e;
    e.value = &flag;
    e.typeFlags = PT_YESNO | extra;
    e.label = label;
    return e;
}

ParamEntry intRow(int32_t& v, const char* label, double lo, double hi) {
    ParamEntry e;
    e.value = &v;
    e.typeFlags = PT_INT | PT_RANGE;
    e.label = label;
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

ParamEntry realRow(float& v, const char* label, double lo, double hi, uint32_t extra = 0) {
    ParamEntry e;
    e.value = &v;
    e.typeFlags = PT_REAL | PT_RANGE | extra;
    e.label = label;
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

ParamEntry freeRealRow(float& v, const char* label) {
    ParamEntry e;
    e.value = &v;
    e.typeFlags = PT_REAL;
    e.label = label;
    return e;
}

ParamEntry choiceRow(char& v, const char* choices, const char* label) {
    ParamEntry e;
    e.value = &v;
    e.choices = choices;
    e.typeFlags = PT_CHOICE;
    e.label = label;
    return e;
}

}  // namespace

int splitPages(const ParamEntry* table, int rows, PageLayout& pages, Host& host) {
    int count = 0;
    int counter = 0;
    for (int i = 0; i < rows; ++i) {
        ++counter;
        if ((table[i].typeFlags & PT_PAGE_END) || (count > 0 && i == rows - 1)) {
            ++count;
            if (count > kMaxPages) {
                exitBox(host, "Error in Dialog Preparation, pagesizes");
                return 0;
            }
            pages.pageSizes[count] = counter;
            counter = 0;
        }
    }
    if (count == 0) {
        count = 1;
        pages.pageSizes[1] = rows;
    }
    pages.pageSizes[0] = count;
    return 1;
}

int firstRowOfPage(const PageLayout& pages, int page) {
    int first = 0;
    for (int p = 1; p <= page && p <= kMaxDialogPages; ++p) first += pages.pageSizes[p];
    return first;
}

int tableRowCount(const PageLayout& pages) {
    return firstRowOfPage(pages, pages.pageSizes[0]);
}

void bindParamTable(ParamEntry* table, int rows, DetectParams& record) {
    auto* base = reinterpret_cast<unsigned char*>(&record);
    for (int i = 0; i < rows; ++i) {
        if (table[i].offset >= 0) table[i].value = base + table[i].offset;
    }
}

int findParamRow(const ParamEntry* table, int rows, const std::string& label) {
    for (int i = 0; i < rows; ++i) {
        if (table[i].label && label == table[i].label) return i;
    }
    return -1;
}

int buildParamTable(DialogSpec& dialog, DetectParams& p, ParamEntry (&t)[kParamRows],
                    PageLayout& pages, Host& host) {
    const ParamEntry rows[] = {
        // Input
        textRow(p.frameList, sizeof p.frameList, "Frames", p.firstFrame, p.lastFrame),
        yesNoRow(p.showAxes, "Axes"),
        intRow(p.calPosition, "Cal. pos. (1..25)", 0, 25),
        yesNoRow(p.sweepDisplay, "Enable Sweep Display"),
        yesNoRow(p.showTraces, "Individual traces "),
        yesNoRow(p.showEvents, "Individual events"),
        yesNoRow(p.liveStats, "Enable live stats"),
        yesNoRow(p.zeroLines, "Zero Lines?"),
        intRow(p.frameLength, "Frame length (samples)", 64, 30000),
        realRow(p.filterHz, "Filtering (Hz)", 0, 10000, PT_PAGE_END),
        // Detect
        realRow(p.diffWindowMs, "Differentiation window (ms)", 0.1, 200),
        realRow(p.diffTrigger, "Diff. trigger ([+-]pa/ms)", -100, 100),
        realRow(p.triggerDurationMs, "Duration of trigger (ms)", 0.1, 100),
        realRow(p.startLevelPct, "% trig. level to mark event start", 0.1, 99.9),
        realRow(p.peakSearchMs, "Search for peak over X time (ms)", 0.1, 100),
        realRow(p.peakAverageMs, "Average peak over X time (ms)", 0.1, 20),
        realRow(p.maxEventMs, "Max. PSC duration (ms, else: type I)", 0, 2000),
        realRow(p.decayCompletePa, "PSC decay complete (pA) ", 0.01, 1000),
        realRow(p.typeIDeadMs, "Dead time for type I (ms)", 0, 2000, PT_PAGE_END),
        // Reject
        realRow(p.baselineMs, "Type I or II baseline (ms)", 0.1, 20),
        realRow(p.typeIIIBaselineMs, "Type III baseline (ms)", 0.1, 20),
        realRow(p.minAmplitudePa, "Events must be larger than X pA", 0, 200),
        realRow(p.halfWidthLimitMs, "Half width > (negative for <)", -200, 200, PT_PAGE_END),
        // Inverted events
        realRow(p.invertedAmpPct, "Inverted amplitude (% of dtctd peak)", 0, 2000),
        realRow(p.invertWithinMs, "dI/dt must invert within (ms)", 0, 200),
        realRow(p.postRejectMs, "Post-rej when inverted within (ms)", 0, 2000),
        realRow(p.preRejectMs, "Pre-rej when inverted within (ms)", 0, 2000),
        realRow(p.blankThreshold, "Neg. trans. blank thresh. (pA/ms)", 0, 100),
        realRow(p.blankBeforeMs, "Blank event Xms before trans.", 0, 500),
        realRow(p.blankAfterMs, "Blank event Xms after trans.", 0, 500, PT_PAGE_END),
        // Sweep Mode
        yesNoRow(p.overrideFrameLength, "Override Frame Length (~gap free)?"),
        yesNoRow(p.episodeSummary, "Output Episode Summary?"),
        yesNoRow(p.rasterFile, "Output raster file?"),
        yesNoRow(p.rasterWithEpisodes, "Output Rasters w/ Epis?"),
        realRow(p.tauEstimateMs, "Estimated Tau d,w (ms)", 0, 20000),
        realRow(p.ignorePeriodMs, "Period to Ignore (ms)", 0, 20000),
        realRow(p.sweepTriggerDelayMs, "Trigger delay (ms)", 0, 20000),
        realRow(p.directExcIgnoreMs, "Direct Exc. period to ignore (ms)", 0, 20000),
        realRow(p.sweepTriggerDurationMs, "Trigger duration (ms)", 0, 20000, PT_PAGE_END),
        // Output
        intRow(p.exportBlocks, "# of 256pt/blocks to export", 1, 32),
        yesNoRow(p.exportType[0], "Export Type 1?"),
        yesNoRow(p.exportType[1], "Export Type 2?"),
        yesNoRow(p.exportType[2], "Export Type 3?"),
        yesNoRow(p.exportScan, "Export Scan"),
        yesNoRow(p.exportAscii, "Export ASCII"),
        yesNoRow(p.exportSummary, "Export Summary"),
        yesNoRow(p.autoShiftBaseline, "Auto Shift Baseline", PT_PAGE_END),
        // Scaling
        choiceRow(p.autoScaleMode, "AOTFS", "Automatic Vertical Scaling:All,One,Ten,Full,Same"),
        freeRealRow(p.traceMax[0], "Maximum Current (pA)"),
        freeRealRow(p.traceMin[0], "Minimum Current (pA)"),
        freeRealRow(p.traceMax[1], "Maximum dI/dt (pA/ms)"),
        freeRealRow(p.traceMin[1], "Minimum dI/dt (pA/ms)"),
    };
    constexpr int n = static_cast<int>(sizeof rows / sizeof rows[0]);
    if (n > kParamRows) {
        exitBox(host, "Not enough room for dialog menu items");
        return 0;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(&p);
    for (int i = 0; i < n; ++i) {
        t[i] = rows[i];
        t[i].offset = static_cast<const unsigned char*>(t[i].value) - base;
    }

    pages = PageLayout{};
    if (!splitPages(t, n, pages, host)) return 0;
    for (int i = 0; i < pages.pageSizes[0]; ++i) {
        std::strncpy(pages.pageNames[i], kPageNames[i], kPageNameSize - 1);
    }
    dialog.table = t;
    dialog.pages = &pages;
    return 1;
}

}  // namespace mv

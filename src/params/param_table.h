// The parameter table: one row per editable parameter, the single source for the parameter
// dialog, the [Parameters] section of the settings file and parameter files.
//
// A row's label is its key in every file, so labels are never changed or trimmed (several end in
// a blank). Rows are walked in table order, page after page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mv {

struct DetectParams;
struct Host;
struct DialogSpec;

// Kind bits (exactly one is set in the low six bits) and flags of a row's type word.
inline constexpr uint32_t PT_TEXT = 0x01;
inline constexpr uint32_t PT_INT = 0x02;
inline constexpr uint32_t PT_REAL = 0x04;
inline constexpr uint32_t PT_CHOICE = 0x08;
inline constexpr uint32_t PT_YESNO = 0x10;
inline constexpr uint32_t PT_ONOFF = 0x20;
inline constexpr uint32_t PT_RANGE = 0x40;
inline constexpr uint32_t PT_PAGE_END = 0x200;
inline constexpr uint32_t PT_KIND_MASK = 0x3F;

// How a row reaches its variable in a parameter record: a path from the record to the member,
// checked by the compiler where the table is built, so that the row can be bound to any record.
using ParamLocator = void* (*)(DetectParams&);

struct ParamEntry {
    void* value = nullptr;  // the variable the row edits, in the record the table is bound to
    const char* choices = nullptr;  // option letters of a choice row, else null
    uint32_t typeFlags = 0;
    const char* label = nullptr;  // key in files; for a choice row "Caption:Name1,Name2,..."
    double maxValue = 0.0;        // enforced only with PT_RANGE
    double minValue = 0.0;
    std::size_t textCapacity = 0;  // buffer size of a text row's variable, including its zero
    ParamLocator locate = nullptr;   // its variable in any record (none: not a record's)
    DetectParams* record = nullptr;  // the record it is bound to
};

inline uint32_t rowKind(const ParamEntry& e) {
    return e.typeFlags & PT_KIND_MASK;
}

inline constexpr int kParamRows = 52;
inline constexpr int kMaxPages = 7;
inline constexpr int kPageNameSize = 51;

// A dialog may show one page beyond the table's: the [Deconvolution] rows (detector_table.h).
inline constexpr int kMaxDialogPages = kMaxPages + 1;

// Page layout of a table: pageSizes[0] is the page count, pageSizes[1..] the rows per page;
// pageNames[i] names page i+1 (empty when unused).
struct PageLayout {
    int pageSizes[kMaxDialogPages + 1] = {};
    char pageNames[kMaxDialogPages + 1][kPageNameSize] = {};
};

// Fills `table` with the 52 rows over `params`, splits it into pages and stores the table and
// page arrays in `dialog`. Reports "Not enough room for dialog menu items" or "Error in Dialog
// Preparation, pagesizes" in `host`'s exit box if the table or its pages do not fit; returns 1
// on success, 0 on such a failure.
int buildParamTable(DialogSpec& dialog, DetectParams& params, ParamEntry (&table)[kParamRows],
                    PageLayout& pages, Host& host);

// Binds the rows of `table` to `record`: each row's value then points at its variable in that
// record (found by the row's locator). Rows are bound to the record buildParamTable was given; the dialog binds its own, the
// worker's copy is never reached through a table.
void bindParamTable(ParamEntry* table, int rows, DetectParams& record);

// Splits `rows` rows into pages at PT_PAGE_END rows (rows after the last page end form a final
// page; a table without page ends is one page). Returns 0 and reports when more than seven
// pages result (through `host`).
int splitPages(const ParamEntry* table, int rows, PageLayout& pages, Host& host);

// First row index of page `page` (from 0).
int firstRowOfPage(const PageLayout& pages, int page);

// Total rows over all pages.
int tableRowCount(const PageLayout& pages);

// Index of the row whose label equals `label` exactly, or -1.
int findParamRow(const ParamEntry* table, int rows, const std::string& label);

}  // namespace mv

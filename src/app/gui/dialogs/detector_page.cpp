/*
 * Appends one page of detector rows to copies of a dialog's table and page layout, leaving the
 * caller's own untouched. The result points into `rows` and `pages`, so both must outlive it, and
 * `rows` must not grow afterwards.
 */
#include "app/gui/dialogs/detector_page.h"

#include <cstring>

#include "params/detector_table.h"

namespace mv {

DialogSpec withDetectorPage(const DialogSpec& dialog, std::vector<ParamEntry>& rows,
                            PageLayout& pages) {
    DialogSpec shown = dialog;
    DetectParams* record = boundRecord(dialog);
    if (!record || dialog.pages->pageSizes[0] >= kMaxDialogPages) return shown;
    const int tableRows = tableRowCount(*dialog.pages);
    ParamEntry detector[kDetectorRows];
    buildDetectorTable(*record, detector);
    rows.assign(dialog.table, dialog.table + tableRows);
    rows.insert(rows.end(), detector, detector + kDetectorRows);
    pages = *dialog.pages;
    const int page = pages.pageSizes[0];
    // Slot 0 holds the page count and slot p + 1 the rows of page p: with 3 pages, slot 4 gets the
    // new row count and slot 0 becomes 4.
    pages.pageSizes[page + 1] = kDetectorRows;
    pages.pageSizes[0] = page + 1;
    std::strncpy(pages.pageNames[page], kDetectorPageName, kPageNameSize - 1);
    shown.table = rows.data();
    shown.pages = &pages;
    return shown;
}

}  // namespace mv

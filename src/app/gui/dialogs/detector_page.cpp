#include "app/gui/dialogs/detector_page.h"

#include <cstring>

#include "params/detector_table.h"

namespace mv {

DialogSpec withDetectorPage(const DialogSpec& spec, std::vector<ParamEntry>& rows,
                            PageLayout& pages) {
    DialogSpec shown = spec;
    DetectParams* record = boundRecord(spec);
    if (!record || spec.pages->pageSizes[0] >= kMaxDialogPages) return shown;
    const int tableRows = tableRowCount(*spec.pages);
    ParamEntry detector[kDetectorRows];
    buildDetectorTable(*record, detector);
    rows.assign(spec.table, spec.table + tableRows);
    rows.insert(rows.end(), detector, detector + kDetectorRows);
    pages = *spec.pages;
    const int page = pages.pageSizes[0];
    pages.pageSizes[page + 1] = kDetectorRows;
    pages.pageSizes[0] = page + 1;
    std::strncpy(pages.pageNames[page], kDetectorPageName, kPageNameSize - 1);
    shown.table = rows.data();
    shown.pages = &pages;
    return shown;
}

}  // namespace mv

// The parameter dialog's page of the [Deconvolution] section: the detector rows
// (params/detector_table.h) shown after the parameter table's pages, so that they are edited,
// checked, and put back on Cancel like every other row, while files keep them in their own
// section.
#pragma once

#include <vector>

#include "params/dialog_descriptor.h"
#include "params/param_table.h"

namespace mv {

// `dialog` with the detector rows of the record its table is bound to appended as a last page
// ("Deconvolution"); `rows` and `pages` hold the table and layout the result points to. A
// table bound to no DetectParams (Preferences), or one without room for another page, comes
// back as it is.
DialogSpec withDetectorPage(const DialogSpec& dialog, std::vector<ParamEntry>& rows,
                            PageLayout& pages);

}  // namespace mv

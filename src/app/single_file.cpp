/*
 * Prepares a lone recording for its run by examining it first and then applying again, in the
 * order given, just the overrides that set the frame list or the autoscale mode.
 */
#include "app/single_file.h"

#include "app/overrides.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "shell/examine_file.h"

namespace mv {

std::string prepareSingleFile(const std::string& path, const std::vector<std::string>& overrides) {
    const int rows = tableRowCount(*gParamDialog.pages);
    examineFile(gParams, gParamDialog.table, rows, path);
    for (const std::string& item : overrides) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) continue;
        const ParamEntry* row = paramRowByLabel(gParamDialog, item.substr(0, eq));
        // The row is recognised by the variable it points to, not by its label; an unknown label
        // is passed over here without an error.
        if (!row || (row->value != gParams.frameList && row->value != &gParams.autoScaleMode)) {
            continue;
        }
        // The frame list is checked now that the "Frames" row holds the recording's range.
        std::string error = applyOverride(gParamDialog, item, FrameListCheck::Now);
        if (!error.empty()) return error;
    }
    return {};
}

}  // namespace mv

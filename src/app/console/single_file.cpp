/*
 * Prepares the program's record for a run of one recording. Reading the header replaces values the
 * command line had set, so examineFile has to come first and the chosen overrides after it.
 */
#include "app/console/single_file.h"

#include "app/console/overrides.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "shell/examine_file.h"

namespace mv {

std::string prepareSingleFile(Program& program, const std::string& path,
                              const std::vector<std::string>& overrides, Host& host) {
    DetectParams& params = program.params;
    DialogSpec& dialog = program.dialog;
    const int rows = tableRowCount(*dialog.pages);
    examineFile(params, dialog.table, rows, path, host);
    for (const std::string& item : overrides) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) continue;
        const ParamEntry* row = paramRowByLabel(dialog, item.substr(0, eq));
        // Rows are recognised by the address of the field they edit, not by their label; overrides
        // of other fields are left as they stand.
        if (!row || (row->value != params.frameList && row->value != &params.autoScaleMode)) {
            continue;
        }
        // The frame list is checked now that the "Frames" row holds the recording's range.
        std::string error = applyOverride(dialog, item, FrameListCheck::now);
        // The first refusal ends the loop, and overrides applied before it stay in the record.
        if (!error.empty()) return error;
    }
    return {};
}

}  // namespace mv

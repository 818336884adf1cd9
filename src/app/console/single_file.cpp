#include "app/console/single_file.h"

#include <strings.h>

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "run/examine_file.h"

namespace mv {

void prepareSingleFile(Program& program, const std::string& path,
                       const std::vector<std::string>& overrides) {
    DetectParams& params = program.params;
    DialogSpec& dialog = program.dialog;
    const int rows = tableRowCount(*dialog.pages);
    examineFile(params, dialog.table, rows, path);
    for (const std::string& item : overrides) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string label = item.substr(0, eq);
        for (int i = 0; i < rows; ++i) {
            const ParamEntry& row = dialog.table[i];
            const bool reset = row.value == params.frameList || row.value == &params.autoScaleMode;
            // Keys match without regard to case, as in parameter files.
            if (reset && row.label && strcasecmp(row.label, label.c_str()) == 0) {
                setParamByLabel(dialog, label, item.substr(eq + 1));
            }
        }
    }
}

}  // namespace mv

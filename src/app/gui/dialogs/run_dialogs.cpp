#include <cstring>
#include <string>
#include <vector>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "app/gui/dialogs/row_values.h"

namespace mv {

namespace {

// The geometry rows are looked for among the rows before the scaling page.
constexpr int kGeometrySearchRows = 47;
constexpr const char* kGeometryLabels[] = {"Frame length", "Override Frame Length"};

std::vector<std::string> geometryValues(const DialogSpec& spec) {
    std::vector<std::string> values;
    if (!spec.table || !spec.pages) return values;
    const int rows = std::min(kGeometrySearchRows, tableRowCount(*spec.pages));
    for (const char* wanted : kGeometryLabels) {
        for (int r = 0; r < rows; ++r) {
            if (spec.table[r].label && std::strstr(spec.table[r].label, wanted)) {
                values.push_back(rowText(spec, r));
                break;
            }
        }
    }
    return values;
}

}  // namespace

int runParamDialog(QWidget* owner, DialogSpec& spec, DialogServices& services) {
    ParamDialog dialog(owner, spec, services);
    spec.result = kDialogCancel;  // a dialog closed by other means counts as cancelled
    dialog.exec();
    return spec.result;
}

EditOutcome runEditDialog(QWidget* owner, DialogSpec& spec, DialogServices& services) {
    const std::vector<std::string> before = geometryValues(spec);
    EditOutcome outcome;
    outcome.result = runParamDialog(owner, spec, services);
    outcome.geometryChanged = geometryValues(spec) != before;
    return outcome;
}

}  // namespace mv

/*
 * Runs the parameter dialog modally and reports how it ended. For an edit it also notes whether a
 * value that decides how recordings are cut into frames has changed, by comparing the rows' texts
 * before and after the run. Rows are found by parts of their labels, so the table may be reordered
 * within the searched rows.
 */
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
// Matched as case-sensitive substrings: "Frame length" finds "Frame length (samples)" but not
// "Override Frame Length (~gap free)?", which has a capital L.
constexpr const char* kGeometryLabels[] = {"Frame length", "Override Frame Length"};

// Takes the first match for each label and adds nothing for one not found. A descriptor without
// table or pages gives an empty list, which then compares as unchanged.
std::vector<std::string> geometryValues(const GuiDialog& descriptor) {
    std::vector<std::string> values;
    if (!descriptor.settings.table || !descriptor.settings.pages) return values;
    const int rows = std::min(kGeometrySearchRows, tableRowCount(*descriptor.settings.pages));
    for (const char* wanted : kGeometryLabels) {
        for (int r = 0; r < rows; ++r) {
            if (descriptor.settings.table[r].label &&
                std::strstr(descriptor.settings.table[r].label, wanted)) {
                values.push_back(rowText(descriptor, r));
                break;
            }
        }
    }
    return values;
}

}  // namespace

int runParamDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services) {
    ParamDialog dialog(owner, descriptor, services);
    descriptor.look.result = kDialogCancel;  // a dialog closed by other means counts as cancelled
    dialog.exec();
    return descriptor.look.result;
}

EditOutcome runEditDialog(QWidget* owner, const GuiDialog& descriptor, DialogServices& services) {
    // Must be read before the dialog runs, since the dialog writes into the same variables.
    const std::vector<std::string> before = geometryValues(descriptor);
    EditOutcome outcome;
    outcome.result = runParamDialog(owner, descriptor, services);
    // Compares values and not keystrokes, so a number retyped as it was does not count as a
    // change. The dialog's result plays no part.
    outcome.geometryChanged = geometryValues(descriptor) != before;
    return outcome;
}

}  // namespace mv

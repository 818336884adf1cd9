#include "app/console/overrides.h"

#include <algorithm>

#include "params/param_files.h"
#include "params/param_table.h"
#include "params/value_check.h"

namespace mv {

namespace {

bool checkedLikeTheDialog(const ParamEntry& row, FrameListCheck frames) {
    switch (rowKind(row)) {
        case PT_INT:
        case PT_REAL:
            return true;
        case PT_TEXT:
            return (row.typeFlags & PT_RANGE) != 0 && frames == FrameListCheck::now;
        default:
            return false;
    }
}

}  // namespace

std::string applyOverride(const DialogSpec& dialog, const std::string& item,
                          FrameListCheck frames) {
    const auto eq = item.find('=');
    if (eq == std::string::npos) return "--set needs LABEL=VALUE: " + item;
    const std::string label = item.substr(0, eq);
    // Blanks around the value are dropped, as a parameter file's are.
    std::string value = item.substr(eq + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos
                ? ""
                : value.substr(first, value.find_last_not_of(" \t") + 1 - first);
    const ParamEntry* row = paramRowByLabel(dialog, label);
    if (!row) return "unknown parameter label in --set: " + label;
    if (value.empty()) return {};
    if (!checkedLikeTheDialog(*row, frames)) {
        setParamByLabel(dialog, label, value);
        return {};
    }
    const ValueCheck check = checkValue(*row, value);
    if (check.verdict != CheckVerdict::invalid) return {};
    std::string report = check.report;
    std::replace(report.begin(), report.end(), '\n', ' ');
    return "--set \"" + item + "\": value refused: " + report;
}

}  // namespace mv

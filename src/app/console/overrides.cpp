/*
 * Turns one "LABEL=VALUE" text into a stored parameter value or an error text, printing nothing
 * itself. The text is split and trimmed, the row is looked up by label, and the row's kind then
 * decides the path. Switches are stored here, choice letters are compared with the row's own list,
 * and numbers go through checkValue. What is left is stored by setParamByLabel.
 */
#include "app/console/overrides.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "params/param_files.h"
#include "params/param_table.h"
#include "params/value_check.h"

namespace mv {

namespace {

// Tells which rows go to checkValue. Text goes there only when the row has PT_RANGE and the caller
// passed FrameListCheck::now.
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

// A yes/no or on/off row takes 1 or 0, and Y or N; nothing else is guessed at.
std::optional<bool> switchValue(const std::string& value) {
    if (value == "1" || value == "Y" || value == "y") return true;
    if (value == "0" || value == "N" || value == "n") return false;
    return std::nullopt;
}

// The row's kind fixes the type behind its untyped value pointer: char for PT_YESNO, int32_t here
// otherwise. Call it only for PT_YESNO and PT_ONOFF rows.
void storeSwitch(const ParamEntry& row, bool on) {
    if (rowKind(row) == PT_YESNO) {
        *static_cast<char*>(row.value) = on ? 'Y' : 'N';
    } else {
        *static_cast<int32_t*>(row.value) = on ? 1 : 0;
    }
}

}  // namespace

std::string applyOverride(const DialogSpec& dialog, const std::string& item,
                          FrameListCheck frames) {
    // The first '=' splits, so "A=B=C" gives label "A" and value "B=C".
    const auto eq = item.find('=');
    if (eq == std::string::npos) return "--set needs LABEL=VALUE: " + item;
    const std::string label = item.substr(0, eq);
    // Blanks around the value are dropped, as a parameter file's are.
    std::string value = item.substr(eq + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos
                ? ""
                : value.substr(first, value.find_last_not_of(" \t") + 1 - first);
    const std::optional<ParamEntry> row = anyRowByLabel(dialog, label);
    if (!row) return "unknown parameter label in --set: " + label;
    // Tested after the lookup, so a misspelt label is reported even without a value.
    if (value.empty()) return {};
    const uint32_t kind = rowKind(*row);
    if (kind == PT_YESNO || kind == PT_ONOFF) {
        const std::optional<bool> on = switchValue(value);
        if (!on) {
            return "--set \"" + item + "\": value refused: \"" + std::string(row->label) +
                   "\" takes 1 or 0 (or Y or N)";
        }
        storeSwitch(*row, *on);
        return {};
    }
    // A permitted letter passes on to setParamByLabel below.
    if (kind == PT_CHOICE && row->choices &&
        (value.size() != 1 || !std::strchr(row->choices, value[0]))) {
        std::string letters;
        for (const char* c = row->choices; *c; ++c) {
            letters += letters.empty() ? "" : ", ";
            letters += *c;
        }
        return "--set \"" + item + "\": value refused: \"" + std::string(row->label) +
               "\" takes one of " + letters;
    }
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

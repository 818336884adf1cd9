#include "app/gui/dialogs/row_values.h"

#include "params/param_files.h"
#include "params/value_convert.h"

namespace mv {

namespace {

const ParamEntry& row(const DialogSpec& spec, int r) {
    return spec.table[r];
}

// Stores `value` as a parameter file's value text for the row, which handles every kind.
void storeAsFileValue(const DialogSpec& spec, int r, const std::string& value) {
    if (row(spec, r).label) setParamByLabel(spec, row(spec, r).label, value);
}

}  // namespace

std::string rowText(const DialogSpec& spec, int r) {
    return formatValue(row(spec, r));
}

void storeRowText(const DialogSpec& spec, int r, const std::string& text) {
    const std::string cut = text.substr(0, kMaxParamValue);
    switch (rowKind(row(spec, r))) {
        case PT_INT:
        case PT_REAL:
        case PT_ONOFF:
            parseValue(row(spec, r), cut);
            break;
        case PT_TEXT:
            storeAsFileValue(spec, r, cut);
            break;
        default:
            break;
    }
}

bool rowChecked(const DialogSpec& spec, int r) {
    return formatValue(row(spec, r)) != "0";
}

void storeRowChecked(const DialogSpec& spec, int r, bool checked) {
    if (rowKind(row(spec, r)) == PT_ONOFF) {
        parseValue(row(spec, r), checked ? "1" : "0");
    } else if (rowKind(row(spec, r)) == PT_YESNO) {
        storeAsFileValue(spec, r, checked ? "1" : "0");
    }
}

char rowLetter(const DialogSpec& spec, int r) {
    const std::string text = formatValue(row(spec, r));
    return text.empty() ? '\0' : text[0];
}

void storeRowLetter(const DialogSpec& spec, int r, char letter) {
    if (rowKind(row(spec, r)) == PT_CHOICE && letter) storeAsFileValue(spec, r, {letter});
}

ValueCheck checkRow(const DialogSpec& spec, int r, const std::string& edited) {
    return checkValue(row(spec, r), edited);
}

}  // namespace mv

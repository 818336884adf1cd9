/*
 * Moves values between the dialog's widgets and the variables behind its table rows, choosing the
 * conversion by the row's kind. Reads all go through formatValue; writes go either through
 * parseValue or through the parameter file's setter, which finds the row by its label. A row of a
 * kind that a store function does not handle is left unchanged.
 */
#include "app/gui/dialogs/row_values.h"

#include "params/param_files.h"
#include "params/value_convert.h"

namespace mv {

namespace {

// Does no bounds check: `r` must be a row of the table and the table must be set.
const ParamEntry& row(const GuiDialog& descriptor, int r) {
    return descriptor.settings.table[r];
}

// Stores `value` as a parameter file's value text for the row, which handles every kind.
void storeAsFileValue(const GuiDialog& descriptor, int r, const std::string& value) {
    // The setter is given the label and not the index, so a row without a label cannot be stored
    // this way and is skipped.
    if (row(descriptor, r).label) setParamByLabel(descriptor.settings, row(descriptor, r).label, value);
}

}  // namespace

std::string rowText(const GuiDialog& descriptor, int r) {
    return formatValue(row(descriptor, r));
}

void storeRowText(const GuiDialog& descriptor, int r, const std::string& text) {
    // Cut before the kind is looked at, so the limit holds for numbers and texts alike.
    const std::string cut = text.substr(0, kMaxParamValue);
    switch (rowKind(row(descriptor, r))) {
        case PT_INT:
        case PT_REAL:
        case PT_ONOFF:
            parseValue(row(descriptor, r), cut);
            break;
        case PT_TEXT:
            storeAsFileValue(descriptor, r, cut);
            break;
        // Yes/no and choice rows have their own store functions below.
        default:
            break;
    }
}

bool rowChecked(const GuiDialog& descriptor, int r) {
    // Any stored text other than "0" counts as checked, not just "1".
    return formatValue(row(descriptor, r)) != "0";
}

void storeRowChecked(const GuiDialog& descriptor, int r, bool checked) {
    if (rowKind(row(descriptor, r)) == PT_ONOFF) {
        parseValue(row(descriptor, r), checked ? "1" : "0");
    } else if (rowKind(row(descriptor, r)) == PT_YESNO) {
        storeAsFileValue(descriptor, r, checked ? "1" : "0");
    }
}

char rowLetter(const GuiDialog& descriptor, int r) {
    const std::string text = formatValue(row(descriptor, r));
    // An empty value gives the zero character, which storeRowLetter in turn refuses to store.
    return text.empty() ? '\0' : text[0];
}

void storeRowLetter(const GuiDialog& descriptor, int r, char letter) {
    if (rowKind(row(descriptor, r)) == PT_CHOICE && letter)
        storeAsFileValue(descriptor, r, {letter});
}

ValueCheck checkRow(const GuiDialog& descriptor, int r, const std::string& edited) {
    return checkValue(row(descriptor, r), edited);
}

}  // namespace mv

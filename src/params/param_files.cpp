/*
 * Carries parameter values between the variables behind a table's rows and the keys of an INI
 * section, working on an IniFile in memory. Writing turns a row into text by its kind and sets it
 * under the row's label; reading looks the label up, stores by kind and can add notes. For the
 * section named Parameters both directions then go on to the detector's rows, built on the spot
 * over the record the dialog is bound to. The functions taking a file name wrap this in a load
 * and, for writing, a save. Lookups by label put the label into a throwaway IniFile, so that it
 * matches as keys in a file do.
 */
#include "params/param_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/c_number.h"
#include "params/detect_params.h"
#include "params/detector_table.h"
#include "params/value_check.h"
#include "params/value_convert.h"

namespace mv {

namespace {

constexpr const char* kParamsSectionName = "Parameters";

int rowCount(const DialogSpec& dialog) {
    // Without a table or a page layout the count is 0, so the loops over the rows do nothing.
    if (!dialog.table || !dialog.pages) return 0;
    return tableRowCount(*dialog.pages);
}

// strnlen keeps the reading inside a buffer of known size even when its terminating zero is gone;
// with capacity 0 the text must end in a zero.
std::string textOf(const ParamEntry& row) {
    const char* text = static_cast<const char*>(row.value);
    const std::size_t length =
        row.textCapacity ? strnlen(text, row.textCapacity) : std::strlen(text);
    std::string s(text, length);
    // 795 characters and three dots make 798, so a shortened text is not cut a second time when it
    // is read back.
    if (s.size() > kMaxParamValue) s = s.substr(0, kMaxParamValue - 4) + "...";
    return s;
}

std::string valueText(const ParamEntry& row) {
    switch (rowKind(row)) {
        case PT_TEXT:
            return textOf(row);
        case PT_CHOICE: {
            const char letter = *static_cast<const char*>(row.value);
            // An unset choice gives an empty value. Reading skips empty values, so the variable
            // then keeps the letter it has.
            return letter ? std::string(1, letter) : std::string();
        }
        case PT_YESNO:
            return *static_cast<const char*>(row.value) == 'Y' ? "1" : "0";
        case PT_ONOFF:
            return *static_cast<const int32_t*>(row.value) ? "1" : "0";
        default:
            return formatValue(row);
    }
}

void storeText(const ParamEntry& row, const std::string& value) {
    // Without a known capacity the buffer's size is unknown: leave it alone.
    if (row.textCapacity == 0) return;
    // One byte is kept for the zero: a capacity of 8 takes 7 characters of a longer value.
    const std::size_t n = std::min(value.size(), row.textCapacity - 1);
    char* text = static_cast<char*>(row.value);
    std::memcpy(text, value.data(), n);
    text[n] = '\0';
}

// Stores by kind and checks no range. Callers pass a value that is not empty; they have dealt with
// empty ones before.
void storeValue(const ParamEntry& row, const std::string& value) {
    switch (rowKind(row)) {
        case PT_TEXT:
            storeText(row, value);
            break;
        case PT_CHOICE:
            *static_cast<char*>(row.value) = value[0];
            break;
        case PT_YESNO:
            *static_cast<char*>(row.value) = value[0] == '1' ? 'Y' : 'N';
            break;
        case PT_ONOFF:
            *static_cast<int32_t*>(row.value) = leadingInt(value) != 0 ? 1 : 0;
            break;
        default:
            parseValue(row, value);
            break;
    }
}

// The [Deconvolution] section, written when it holds anything but the defaults or the file has
// it already: a file of the defaults stays as it always was, byte for byte.
void putDetectorSection(IniFile& ini, DetectParams& record) {
    // The record's rows are compared with those of a default-constructed record as text, so a
    // difference that formatting rounds away does not count as a change.
    ParamEntry rows[kDetectorRows];
    buildDetectorTable(record, rows);
    DetectParams defaults;
    ParamEntry defaultRows[kDetectorRows];
    buildDetectorTable(defaults, defaultRows);
    bool due = false;
    for (int i = 0; i < kDetectorRows && !due; ++i) {
        // A key already in the file has to be rewritten even at its default; otherwise the file
        // would keep the older setting after a return to the defaults.
        due = valueText(rows[i]) != valueText(defaultRows[i]) ||
              iniValue(ini, kDetectorSection, rows[i].label).has_value();
    }
    if (!due) return;
    // One row that is due brings the whole section, so the file never gets a part of it from here.
    for (const ParamEntry& row : rows)
        setIniValue(ini, kDetectorSection, row.label, valueText(row));
}

// The highest frame a parameter copy's frame list is checked against.
constexpr int kMaxCopiedFrame = 1 << 24;

void note(ParamReadNotes* notes, const ParamEntry& row, const std::string& value,
          const std::string& what) {
    // Does nothing without `notes`, so callers need not test for it. The line quotes the value as
    // read, not what was stored.
    if (notes) notes->lines.push_back(std::string(row.label) + "=" + value + ": " + what);
}

std::string readAs(char yes) {
    return yes == 'Y' ? "read as yes" : "read as no";
}

// A yes/no row of a parameter section: today's reading, noted when the value is neither 1 nor 0.
void storeSectionRow(const ParamEntry& row, const std::string& value, ParamReadNotes* notes) {
    const uint32_t kind = rowKind(row);
    if (notes && notes->checkRanges &&
        (kind == PT_INT || kind == PT_REAL || (kind == PT_TEXT && (row.typeFlags & PT_RANGE)))) {
        // What a run can have adopted from its recording lies beyond the dialog's upper bounds
        // (a sweep's frame length, a long recording's frames): those are checked from below,
        // and frame lists for their form.
        ParamEntry checked = row;
        // Only the copy's bounds are widened. A frame length of 50000 passes here although the
        // table ends at 30000, while 10 is still below the lower bound of 64 and is noted.
        if (kind == PT_INT) checked.maxValue = 2147483647.0;
        if (kind == PT_TEXT) {
            checked.minValue = 1.0;
            checked.maxValue = static_cast<double>(kMaxCopiedFrame);
        }
        // Stored below as it always was, whatever the check stored.
        if (checked.minValue < checked.maxValue &&
            checkValue(checked, value).verdict == CheckVerdict::invalid) {
            std::string report = parameterErrorText(checked);
            // A note is a single line, so line breaks in the error text become blanks.
            std::replace(report.begin(), report.end(), '\n', ' ');
            note(notes, row, value, report);
        }
    }
    // The value is stored whether or not a note was made; the check above decides only about the
    // note.
    storeValue(row, value);
    // A real row without PT_RANGE has both bounds at 0 and skips the range check above, so this is
    // its only test. It looks at the stored float, hence its place after storeValue.
    if (notes && notes->checkRanges && rowKind(row) == PT_REAL &&
        !std::isfinite(*static_cast<const float*>(row.value))) {
        note(notes, row, value, "not a finite number");
    }
    // Comes after the store because the note reports the flag that resulted: "10" is noted as read
    // as yes, "Y" as read as no, since only a leading 1 means yes.
    if (rowKind(row) == PT_YESNO && value != "1" && value != "0") {
        note(notes, row, value, "not 1 or 0; " + readAs(*static_cast<const char*>(row.value)));
    }
}

// A row of the detector's section: refused values keep the row as it was.
// `runChecks`: the run has its own answer to a finite value outside the row's range (the mains
// frequency falls back to 50 Hz, and says so), so such a value is stored for it.
void storeDetectorRow(const ParamEntry& row, const std::string& value, ParamReadNotes* notes,
                      bool runChecks) {
    switch (rowKind(row)) {
        case PT_YESNO: {
            char& flag = *static_cast<char*>(row.value);
            if (value == "1" || value == "Y" || value == "y") {
                flag = 'Y';
            } else if (value == "0" || value == "N" || value == "n") {
                flag = 'N';
            } else {
                // Unlike a refused number or choice, an unknown yes/no value does not keep the old
                // flag; it becomes N.
                flag = 'N';
                note(notes, row, value, "not 1 or 0; " + readAs(flag));
            }
            return;
        }
        case PT_INT:
        case PT_REAL:
            // Infinities and NaN do not take this way out; they go to checkValue like the values
            // of other rows.
            if (runChecks && std::isfinite(readDouble(value.c_str()))) {
                storeValue(row, value);
                return;
            }
            // checkValue stores an accepted value itself, so nothing is left to do unless it
            // refuses.
            if (checkValue(row, value).verdict == CheckVerdict::invalid) {
                std::string report = parameterErrorText(row);
                std::replace(report.begin(), report.end(), '\n', ' ');
                note(notes, row, value, report + " (kept at " + formatValue(row) + ")");
            }
            return;
        case PT_CHOICE:
            // The value must be exactly one letter out of `choices`, in the same case. A row
            // without `choices` takes the first character unchecked.
            if (row.choices && (value.size() != 1 || !std::strchr(row.choices, value[0]))) {
                note(notes, row, value,
                     std::string("not one of ") + row.choices + " (kept at " +
                         std::string(1, *static_cast<const char*>(row.value)) + ")");
                return;
            }
            storeValue(row, value);
            return;
        default:
            storeValue(row, value);
            return;
    }
}

}  // namespace

int putParamSection(IniFile& ini, const std::string& section, const DialogSpec& dialog) {
    const int rows = rowCount(dialog);
    int written = 0;
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        // Rows lacking a variable or a label are passed over and not counted.
        if (!row.value || !row.label) continue;
        setIniValue(ini, section, row.label, valueText(row));
        ++written;
    }
    // The name is compared exactly; a table written under another section name leaves the
    // detector's rows out. Their keys are not part of the returned count.
    if (section == kParamsSectionName) {
        if (DetectParams* record = boundRecord(dialog)) putDetectorSection(ini, *record);
    }
    return written;
}

int getParamSection(const IniFile& ini, const std::string& section, const DialogSpec& dialog,
                    ParamReadNotes* notes) {
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (!row.value || !row.label) continue;
        auto value = iniValue(ini, section, row.label);
        // A missing key and an empty value are treated alike: the variable stays as it is.
        if (!value || value->empty()) continue;
        if (value->size() > kMaxParamValue) value->resize(kMaxParamValue);
        storeSectionRow(row, *value, notes);
    }
    if (section == kParamsSectionName) {
        if (DetectParams* record = boundRecord(dialog)) {
            // The rows are temporary, but their pointers lead into the record, so what is stored
            // through them lasts.
            ParamEntry detector[kDetectorRows];
            buildDetectorTable(*record, detector);
            for (const ParamEntry& row : detector) {
                auto value = iniValue(ini, kDetectorSection, row.label);
                // Files written before the template fit name the method row by the three
                // methods there were.
                if ((!value || value->empty()) && row.value == &record->detector.method) {
                    // The older key is asked only when the present one is missing or empty, so a
                    // file holding both follows the present one.
                    value = iniValue(ini, kDetectorSection, kDetectorRowBefore);
                }
                if (!value || value->empty()) continue;
                storeDetectorRow(row, *value, notes, row.value == &record->detector.mainsHz);
            }
        }
    }
    // This is the size of the table, not the number of values found; it is the same when the
    // section is absent.
    return rows;
}

int writeParamSection(const std::string& section, const DialogSpec& dialog,
                      const std::string& fileName, std::string* error) {
    IniFile ini;
    // A missing file is no failure here: `ini` is then empty and the write below creates the file.
    if (readIniFile(fileName, ini, error) == IniLoad::failed) return 0;
    const int written = putParamSection(ini, section, dialog);
    if (!writeIniFile(ini, fileName, error)) return 0;
    return written;
}

int readParamSection(const std::string& section, const DialogSpec& dialog,
                     const std::string& fileName, std::string* error, ParamReadNotes* notes) {
    IniFile ini;
    switch (readIniFile(fileName, ini, error)) {
        case IniLoad::read:
            return getParamSection(ini, section, dialog, notes);
        case IniLoad::missing:
            // The reason is worded here for a missing file; for a failed read it is left to
            // readIniFile.
            if (error) *error = "Cannot read " + fileName + ": No such file or directory";
            return 0;
        case IniLoad::failed:
            break;
    }
    return 0;
}

std::string paramSectionBytes(const std::string& section, const DialogSpec& dialog) {
    IniFile ini;
    // Starting from an empty IniFile, the detector's section appears only when it differs from the
    // defaults.
    putParamSection(ini, section, dialog);
    return iniBytes(ini);
}

const ParamEntry* paramRowByLabel(const DialogSpec& dialog, const std::string& label) {
    IniFile ini;
    // The value "x" has no meaning; the label's presence as a key is what the loop tests. The
    // first matching row wins.
    setIniValue(ini, "Parameters", label, "x");
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (row.value && row.label && iniValue(ini, "Parameters", row.label)) return &row;
    }
    return nullptr;
}

int setParamByLabel(const DialogSpec& dialog, const std::string& label, const std::string& value) {
    IniFile ini;
    setIniValue(ini, "Parameters", label, value);
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (!row.value || !row.label) continue;
        if (!iniValue(ini, "Parameters", row.label)) continue;
        // `ini` holds this one key, so reading the whole table changes just the row that matches
        // it, with the usual cut to 799 characters.
        getParamSection(ini, "Parameters", dialog);
        return 1;
    }
    // Reached only when no row of the table matched, so the table's labels take precedence. An
    // empty value still returns 1, as the label was found.
    if (const auto row = detectorRowByLabel(dialog, label)) {
        if (!value.empty()) storeValue(*row, value);
        return 1;
    }
    return 0;
}

std::optional<ParamEntry> detectorRowByLabel(const DialogSpec& dialog, const std::string& label) {
    DetectParams* record = boundRecord(dialog);
    if (!record) return std::nullopt;
    IniFile ini;
    setIniValue(ini, kDetectorSection, label, "x");
    ParamEntry detector[kDetectorRows];
    buildDetectorTable(*record, detector);
    for (const ParamEntry& row : detector) {
        // Returned as a copy because the table is local; its `value` still points into the
        // dialog's record and is usable as long as that record lives.
        if (iniValue(ini, kDetectorSection, row.label)) return row;
    }
    return std::nullopt;
}

// Changing the returned row leaves the table alone, but writing through its `value` changes the
// parameter itself.
std::optional<ParamEntry> anyRowByLabel(const DialogSpec& dialog, const std::string& label) {
    if (const ParamEntry* row = paramRowByLabel(dialog, label)) return *row;
    return detectorRowByLabel(dialog, label);
}

}  // namespace mv

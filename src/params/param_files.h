// Writing and reading all rows of a parameter table as one section of an INI file: parameter
// files (*.mvl), the [Parameters] section of the settings file, and the parameter dialog's Cancel
// backup. One key per row, in table order page after page; the key is the row's label exactly.
//
// Values by kind: text as is (a text over 799 characters is written as its first 795 and
// "..."); integer and real through formatValue (reals with 4 significant digits); choice as its
// letter; yes/no and on/off as "1" or "0". Reading stores what it finds without range checks;
// missing keys and empty values leave their variables unchanged, and keys that match no row are
// ignored. A text read is cut to the capacity of its variable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "params/dialog_descriptor.h"
#include "platform/ini_file.h"

namespace mv {

inline constexpr std::size_t kMaxParamValue = 799;  // longest value text read or written

// Sets one key per row of `dialog`'s table in `section` of `ini`. Returns the number of keys set
// in `section`.
// The "Parameters" section brings the [Deconvolution] section with it (reading and writing), so
// that parameter files, the settings file and the dialog's backup carry the detector settings;
// it is written when it differs from the defaults or the file holds it already, so that a file
// of the defaults is what it always was.
int putParamSection(IniFile& ini, const std::string& section, const DialogSpec& dialog);

// What reading a section found wrong, one line per row: "LABEL=VALUE: what was done".
struct ParamReadNotes {
    // Also check the number and frame-list rows of the section itself as the dialog does (a
    // parameter copy; a parameter file's own rows are read as they are): reals finite and in
    // their ranges, integers from their lower bounds up, frame lists for their form.
    bool checkRanges = false;
    std::vector<std::string> lines;
};

// Stores into the rows' variables the values `section` of `ini` holds for them. Returns the
// number of rows of the table. With `notes`: a yes/no row whose value is neither 1 nor 0 is
// read as before (1... yes, anything else no) and noted; a row of the detector's section whose
// value the dialog would refuse keeps its value and is noted (its yes/no rows also take Y and
// N); with `checkRanges` a row of the section the dialog would refuse is noted (and stored).
int getParamSection(const IniFile& ini, const std::string& section, const DialogSpec& dialog,
                    ParamReadNotes* notes = nullptr);

// Writes every row into `section` of the file `fileName` with one atomic replacement, keeping
// the file's other sections, keys and comments. Returns the number of keys written, or 0 when
// the file could not be read or written, with the reason in `error` (if given).
int writeParamSection(const std::string& section, const DialogSpec& dialog,
                      const std::string& fileName, std::string* error = nullptr);

// Reads `section` of the file `fileName` into the rows' variables. Returns the number of rows,
// or 0 when the file is missing or unreadable (nothing changes then), with the reason in
// `error` (if given).
int readParamSection(const std::string& section, const DialogSpec& dialog,
                     const std::string& fileName, std::string* error = nullptr,
                     ParamReadNotes* notes = nullptr);

// The bytes of a new parameter file holding only `section` with every row: what
// writeParamSection writes into a file that does not exist yet.
std::string paramSectionBytes(const std::string& section, const DialogSpec& dialog);

// The row whose label is `label` (matched as keys are: case and surrounding blanks ignored), or
// null.
const ParamEntry* paramRowByLabel(const DialogSpec& dialog, const std::string& label);

// A row of the [Deconvolution] section (params/detector_table.h) over the record `dialog`'s table
// is bound to, matched by label as keys are; nothing when no such row.
std::optional<ParamEntry> detectorRowByLabel(const DialogSpec& dialog, const std::string& label);

// The row of either section whose label is `label`.
std::optional<ParamEntry> anyRowByLabel(const DialogSpec& dialog, const std::string& label);

// Stores `value` into the row (of either section) whose label is `label`, as if a parameter file
// held LABEL=VALUE
// (labels match as keys do: case and surrounding blanks ignored). Returns 0 when no row has
// that label; an empty value changes nothing.
int setParamByLabel(const DialogSpec& dialog, const std::string& label, const std::string& value);

}  // namespace mv

// The check of a value typed into a parameter row's edit box: the verdict, the text the edit box
// shows afterwards, and the "Parameter Error" report for an invalid value. Independent of any
// dialog: the caller reads the edit box, runs the check and does the showing, beeping and
// focusing.
#pragma once

#include <string>

#include "params/param_table.h"

namespace mv {

inline constexpr const char* kParameterErrorCaption = "Parameter Error";

enum class CheckVerdict {
    nothingToCheck,  // choice, yes/no and on/off rows: edited through buttons, never checked
    accepted,        // text row without range: accepted as typed, not stored (the page read-back
                     // stores it)
    stored,          // valid: stored into the row's variable
    invalid,         // rejected: the row's variable is unchanged
};

struct ValueCheck {
    CheckVerdict verdict = CheckVerdict::nothingToCheck;
    // What the edit box shows after the check: for `stored` the stored value's own text (2.50 shows
    // as 2.5; a frame list upper-cased), for `invalid` the previous text, otherwise the edited
    // text.
    std::string text;
    // `invalid` only: the variable's text, to put back into the edit box.
    std::string previousText;
    // `invalid` only: the report text shown under kParameterErrorCaption (parameterErrorText, or
    // kFrameListOutOfMemoryText when a frame list's frames could not be held in memory).
    std::string report;
};

// Checks `edited` (its first 799 characters) against `row` and, when valid, stores it:
// - integer rows: only "01234567890-Ee" allowed; the leading integer must lie within the range
//   (bounds included) when the row has one; 1E3 reads as 1, an empty text as 0;
// - real rows: only "01234567890-Ee." allowed; the leading number must lie within the range when
//   the row has one, and must be finite as a 32-bit real;
// - text rows with a range (frame lists): the list must be valid and list at least one frame
//   between the row's bounds truncated to integers, and must fit the row's text buffer (its
//   textCapacity); it is stored as the frame-list parser leaves it (upper-cased);
// - text rows without a range are accepted as typed; other kinds are not checked.
// Writes only the row's variable, and only for a `stored` verdict.
ValueCheck checkValue(const ParamEntry& row, const std::string& edited);

// The report for an invalid value of `row`: the label, a line break, "must be a" with " number",
// "n integer" or (text row) " valid list of numbers ", the bounds as 4 significant digits of
// 32-bit reals for a row with a range, and "!".
std::string parameterErrorText(const ParamEntry& row);

}  // namespace mv

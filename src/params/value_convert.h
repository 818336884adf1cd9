// Conversion of a parameter row's variable to and from its text, as shown in the dialog and as
// stored in settings and parameter files.
#pragma once

#include <string>

#include "params/param_table.h"

namespace mv {

// Text of the row's variable by its kind: a text row's text; an integer in decimal; a real with
// formatSignificant(value, 4); on/off and yes/no as "1" or "0"; a choice row's letter.
std::string formatValue(const ParamEntry& row);

// Stores `text` into an integer, real or on/off row's variable: the leading integer or leading
// floating-point number of the text (0 when there is none). Other kinds are left unchanged.
void parseValue(const ParamEntry& row, const std::string& text);

// The leading decimal integer of `text` (optional blanks and sign, then digits; 0 without
// digits), saturated to the int32 range.
int leadingInt(const std::string& text);

// The leading floating-point number of `text` in the usual decimal notation, 0 without one.
double leadingReal(const std::string& text);

}  // namespace mv

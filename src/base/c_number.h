// Numbers as text the way the C locale writes and reads them, whatever locale the process runs
// in (a Qt application object, for one, sets the user's locale, which would turn 3.7 into "3,7"
// in every printf and make strtod stop at the '.'). Every number the program writes or reads as
// text goes through here or through integer-only conversions.
#pragma once

#include <string>

namespace mv {

// printf's "%.*e": "1.2340e+05", at least two exponent digits ("1e+100" keeps three).
std::string printE(double value, int precision);

// printf's "%.*f"; printFPoint is "%#.*f", which keeps the point at precision 0 ("5.").
std::string printF(double value, int precision);
std::string printFPoint(double value, int precision);

// printf's "%.*g" (a precision below 1 counts as 1).
std::string printG(double value, int precision);

// strtod and strtof for decimal text: blanks skipped, an optional sign, then digits with an
// optional point and exponent (or "inf"/"nan"). `end` (if given) receives the first character
// not used; with no number it is `text` and the result 0. Too large gives +-infinity, too small
// +-0, as the C library does.
double readDouble(const char* text, const char** end = nullptr);
float readFloat(const char* text, const char** end = nullptr);

}  // namespace mv

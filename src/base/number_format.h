// The program's own number formats: a fixed-width field with a given number of significant
// digits that switches to a compact exponent form when the number does not fit, and a short
// significant-digit form with trailing zeros removed. They decide the exact text of most output
// cells and dialog values.
//
// All take a 32-bit real, widened exactly to 64 bits before the decimal conversion, and return a
// new string (no shared buffer).
#pragma once

#include <string>

namespace mv {

// Fixed-width form in `width` characters with `digits` significant digits; `decimals` = -1 places
// the decimal point automatically. Falls back to the exponent form (1.23457e5) when the fixed
// form does not fit, and drops a digit at a time while the result is wider than `width`.
std::string formatFixed(float value, int digits, int width, int decimals);

// formatFixed(value, digits, digits + 6, -1), right-aligned, untrimmed.
std::string formatWidth(float value, int digits);

// formatWidth without leading and trailing blanks.
std::string formatTrimmed(float value, int digits);

// Short significant-digit form: trailing fraction zeros and a trailing point removed, zeros
// before an exponent removed, magnitudes below 1e-35 written as "0".
std::string formatSignificant(float value, int digits);

// The digit generation under all the formats: |value| widened to 64 bits and rounded to exactly
// `digits` decimal digits, with `exponent` the position of the decimal point relative to the
// first digit (123.4 -> "1234", 3; 0.01234 -> "1234", -1; 0 -> all zeros, 0). The sign is dropped.
struct SignificantDigits {
    std::string digits;
    int exponent = 0;
};
SignificantDigits significantDigits(float value, int digits);

}  // namespace mv

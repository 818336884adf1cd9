// Numbers with an SI prefix in front of their unit ("20 ms", "2 s", "20 pA / ms"), for the
// calibration bars, and the prefixed unit that axis titles get when their values are shown in
// thousands or thousandths.
//
// The prefix ladder is f p n µ m (none) k M g t, the powers 10^-15 .. 10^12 in steps of 10^3. The
// micro sign is written as UTF-8 µ; a unit may begin with UTF-8 µ, Greek mu or the Latin-1 byte
// 0xB5 (the form ABF headers store).
#pragma once

#include <string>
#include <string_view>

namespace mv {

struct ValueWithUnit {
    std::string text;
    float rounded = 0.0f;  // the value as written, in the unit passed in
};

// `value` in `unit`, with `digits` significant digits and the prefix that keeps 1 to 3 integer
// digits. A unit of one character counts as base unit (" " prefix); a unit starting with a blank
// gives the number alone; one starting with '%' gives value * 100 followed by the unit; one whose
// first character is not on the ladder is kept and prefixed as a base unit. Beyond 10^12 and below
// 10^-15 the number is written in exponent form. 0 is written as "0 " and the unit as passed in.
ValueWithUnit formatWithUnit(std::string_view unit, float value, int digits);

// The unit of values that have been multiplied by `multiplier`: pA with 1000 gives nA, ms with
// 1000 gives s. Empty when the unit's first character is not on the ladder.
std::string unitPrefix(std::string_view unit, float multiplier);

}  // namespace mv

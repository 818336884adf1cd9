#include "plot/unit_format.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/c_number.h"
#include "base/number_format.h"

namespace mv {

namespace {

constexpr int kLadderSize = 10;
constexpr int kLadderBase = 5;  // position of the blank: no prefix
constexpr const char* kLadder[kLadderSize] = {"f", "p", "n", "\xC2\xB5", "m",
                                              " ", "k", "M", "g",        "t"};

struct LadderMatch {
    int position = -1;  // -1: the unit does not start with a prefix
    size_t bytes = 0;   // bytes of the prefix character in the unit
};

LadderMatch ladderPrefix(std::string_view unit) {
    if (unit.starts_with("\xC2\xB5") || unit.starts_with("\xCE\xBC")) return {3, 2};
    if (unit.starts_with("\xB5")) return {3, 1};
    if (unit.empty()) return {};
    for (int i = 0; i < kLadderSize; ++i) {
        if (i != 3 && unit[0] == kLadder[i][0]) return {i, 1};
    }
    return {};
}

// A unit of fewer than two characters is a base unit: a blank stands for its missing prefix.
// Built by appending (not by inserting in front), which GCC 12's -Wrestrict misreads at -O3.
std::string spacedUnit(std::string_view unit) {
    std::string spaced;
    spaced.reserve(unit.size() + 1);
    if (unit.size() < 2) spaced.push_back(' ');
    spaced.append(unit);
    return spaced;
}

// The text split into its number and the prefixed unit after it, with the rounded value.
struct Parts {
    std::string number;
    std::string unit;  // what follows the number, blank included
    float rounded = 0.0f;
};

Parts formatParts(std::string_view unitIn, float value, int digits) {
    std::string unit = spacedUnit(unitIn);
    if (unitIn.starts_with(' ') || unitIn.empty()) {
        Parts r{formatTrimmed(value, digits), "", 0.0f};
        r.rounded = readFloat(r.number.c_str());
        return r;
    }
    if (unitIn.starts_with('%')) {
        Parts r{formatTrimmed(value * 100.0f, digits), unit, 0.0f};
        r.rounded = readFloat(r.number.c_str()) / 100.0f;
        return r;
    }
    if (value == 0.0f || !std::isfinite(value)) {
        // The prefix rule would write 0 as "000 m..."; a plain 0 keeps the unit as given.
        Parts r{value == 0.0f ? "0" : formatTrimmed(value, digits), " ", value};
        r.unit += unitIn;
        return r;
    }

    double power = 1.0;  // of the prefix removed from the unit
    const LadderMatch m = ladderPrefix(unit);
    if (m.position >= 0) {
        unit.erase(0, m.bytes);
        power = std::pow(10.0, 3 * (m.position - kLadderBase));
    }
    const double base = static_cast<double>(value) * power;
    const SignificantDigits sd = significantDigits(static_cast<float>(base), digits);
    const int p = sd.exponent;
    const int g = p > 0 ? (p - 1) / 3 : p / 3 - 1;

    Parts r;
    if (value < 0.0f) r.number.push_back('-');
    double scale = 1.0;  // of the number as written
    if (g > 4 || g < -5) {
        r.number += sd.digits[0];
        r.number += '.';
        r.number.append(sd.digits, 1, std::string::npos);
        r.number += 'e' + std::to_string(p - 1);
        r.unit = " " + unit;
    } else {
        const int intDigits = p - 3 * g;  // 1 .. 3
        const int n = static_cast<int>(sd.digits.size());
        for (int i = 0; i < n; ++i) {
            if (i == intDigits) r.number.push_back('.');
            r.number.push_back(sd.digits[static_cast<size_t>(i)]);
        }
        for (int i = n; i < intDigits; ++i) r.number.push_back('0');
        r.unit.push_back(' ');
        if (g != 0) r.unit += kLadder[g + kLadderBase];
        r.unit += unit;
        scale = std::pow(10.0, 3 * g);
    }
    r.rounded = static_cast<float>(readDouble(r.number.c_str()) * scale / power);
    return r;
}

}  // namespace

ValueWithUnit formatWithUnit(std::string_view unit, float value, int digits) {
    Parts p = formatParts(unit, value, digits);
    return {p.number + p.unit, p.rounded};
}

std::string unitPrefix(std::string_view unit, float multiplier) {
    if (unit.starts_with(' ') || ladderPrefix(spacedUnit(unit)).position < 0) return {};
    std::string u = formatParts(unit, multiplier, 1).unit;
    const auto first = u.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : u.substr(first);
}

}  // namespace mv

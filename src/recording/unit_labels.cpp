/*
 * Makes the axis labels of the current and its derivative from a header's unit field, and tells
 * whether such a label names a current.
 */
#include "recording/unit_labels.h"

#include <cstring>
#include <string>

namespace mv {

void setUnitLabels(UnitLabels& labels, const char (&units)[kAbfUnitsSize]) {
    std::string unit;
    // The array's size bounds the loop, so a field without blank or zero is taken whole.
    for (char c : units) {
        if (c == ' ' || c == '\0') break;
        unit += c;
    }
    std::string derivative = unit;
    const auto close = derivative.find(')');
    derivative.insert(close == std::string::npos ? derivative.size() : close, " / ms");
    // At most 8 + 5 characters: both fit their 20-character labels with the zero.
    std::memset(labels.text[0], 0, kUnitLabelSize);
    std::memset(labels.text[1], 0, kUnitLabelSize);
    std::memcpy(labels.text[0], unit.data(), unit.size());
    std::memcpy(labels.text[1], derivative.data(), derivative.size());
}

bool isOtherThanCurrent(const char* unit) {
    std::string u = unit;
    if (u.size() >= 2 && u.front() == '(' && u.back() == ')') u = u.substr(1, u.size() - 2);
    if (u.empty()) return false;
    // Case matters: "pa" counts as another unit.
    if (u.back() != 'A') return true;
    u.pop_back();
    // The micro sign in UTF-8 and in Latin-1.
    for (const char* prefix : {"", "f", "p", "n", "u", "\xC2\xB5", "\xB5", "m"}) {
        // What precedes the A must match a whole prefix: "kA" leaves "k" and is reported as other,
        // a bare "A" leaves nothing and matches.
        if (u == prefix) return false;
    }
    return true;
}

}  // namespace mv

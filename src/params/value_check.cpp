#include "params/value_check.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "params/frame_list.h"
#include "params/value_convert.h"

namespace mv {

namespace {

// The edit box hands over at most this many characters.
constexpr std::size_t kMaxEditText = 799;

constexpr std::string_view kIntegerCharacters = "01234567890-Ee";
constexpr std::string_view kRealCharacters = "01234567890-Ee.";

bool onlyCharacters(const std::string& text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

bool hasRange(const ParamEntry& row) {
    return (row.typeFlags & PT_RANGE) != 0;
}

bool outsideRange(const ParamEntry& row, double value) {
    return hasRange(row) && (value < row.minValue || value > row.maxValue);
}

// A bound truncated to an integer, kept inside the int range.
int integerBound(double bound) {
    if (std::isnan(bound)) return 0;
    if (bound <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (bound >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(bound);
}

bool validNumber(const ParamEntry& row, const std::string& text) {
    if (rowKind(row) == PT_INT) {
        return onlyCharacters(text, kIntegerCharacters) && !outsideRange(row, leadingInt(text));
    }
    if (!onlyCharacters(text, kRealCharacters)) return false;
    const double value = leadingReal(text);
    // Too large for the 32-bit variable: it would hold infinity.
    return std::isfinite(static_cast<float>(value)) && !outsideRange(row, value);
}

// Parses a frame list in a copy the size of the row's buffer, so that what is accepted always
// fits the variable. On success `list` holds the text as the parser leaves it; `outOfMemory` is
// set when the frames could not be held in memory.
bool validFrameList(const ParamEntry& row, const std::string& text, std::string& list,
                    bool& outOfMemory) {
    if (row.textCapacity == 0 || text.size() >= row.textCapacity) return false;
    std::vector<char> buffer(row.textCapacity, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    // The minimum serves as the requested position; only the count matters here.
    int k = integerBound(row.minValue);
    const int frames = ParseFrameList(buffer.data(), buffer.size(), k, integerBound(row.minValue),
                                      integerBound(row.maxValue));
    list = buffer.data();
    outOfMemory = frames == kFrameListOutOfMemory;
    return frames > 0;
}

}  // namespace

std::string parameterErrorText(const ParamEntry& row) {
    const std::string start = std::string(row.label ? row.label : "") + "\nmust be a";
    std::string message = start;
    if (rowKind(row) == PT_REAL) message += " number";
    if (rowKind(row) == PT_INT) message += "n integer";
    if (hasRange(row)) {
        if (rowKind(row) == PT_TEXT) message = start + " valid list of numbers ";
        message += " between " + formatSignificant(static_cast<float>(row.minValue), 4) + " and " +
                   formatSignificant(static_cast<float>(row.maxValue), 4);
    }
    return message + "!";
}

ValueCheck checkValue(const ParamEntry& row, const std::string& edited) {
    const std::string text = edited.substr(0, kMaxEditText);
    ValueCheck check;
    check.text = text;
    bool valid = false;
    std::string list;
    bool outOfMemory = false;
    switch (rowKind(row)) {
        case PT_TEXT:
            if (!hasRange(row)) {
                check.verdict = CheckVerdict::accepted;
                return check;
            }
            valid = validFrameList(row, text, list, outOfMemory);
            break;
        case PT_INT:
        case PT_REAL:
            valid = validNumber(row, text);
            break;
        default:
            return check;
    }

    if (!valid) {
        check.verdict = CheckVerdict::invalid;
        check.previousText = formatValue(row);
        check.text = check.previousText;
        check.report = outOfMemory ? kFrameListOutOfMemoryText : parameterErrorText(row);
        return check;
    }
    check.verdict = CheckVerdict::stored;
    if (rowKind(row) == PT_TEXT) {
        char* variable = static_cast<char*>(row.value);
        std::memcpy(variable, list.c_str(), list.size() + 1);
        check.text = list;
    } else {
        parseValue(row, text);
        check.text = formatValue(row);
    }
    return check;
}

}  // namespace mv

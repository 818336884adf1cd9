/*
 * Turns the variable behind a parameter row into text and back, with the row's kind deciding which
 * type the untyped value pointer is read or written as. parseValue relies on leadingInt and
 * leadingReal, which take the number at the start of the text and ignore whatever follows. None of
 * them reports bad input, so a caller that must refuse a text has to check it before parsing.
 */
#include "params/value_convert.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/c_number.h"
#include "base/number_format.h"

namespace mv {

namespace {

constexpr size_t kMaxValueText = 799;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

int leadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The cap in the loop is one above INT_MAX so that "-2147483648" still gives INT_MIN, while
    // the same digits without the sign are cut to 2147483647 afterwards. Capping at each digit
    // also keeps the 64-bit value from overflowing on long digit strings.
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > int64_t{INT_MAX} + 1) v = int64_t{INT_MAX} + 1;  // saturate, keep reading digits
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

double leadingReal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken off here. A second sign then fails
    // the test below: "+-5" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Plain decimal notation only: no "inf", "nan" or hexadecimal forms.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0.0;
    double v = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars leaves v untouched in this case, but r.ptr still marks the end of the number, so
    // "1e999 mm" is converted again from "1e999" alone.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives 0, as the C library's conversion does.
        const std::string mantissa(first, r.ptr);
        v = readDouble(mantissa.c_str());
    } else if (r.ec != std::errc()) {
        // Reached by a lone ".", which passes the first-character test but holds no digits.
        return 0.0;
    }
    return negative ? -v : v;
}

std::string formatValue(const ParamEntry& row) {
    switch (rowKind(row)) {
        case PT_TEXT: {
            const char* text = static_cast<const char*>(row.value);
            // The capacity bounds the read even if the buffer has no terminator. With a capacity
            // of 0 there is no bound, and the text must be terminated.
            return std::string(text, strnlen(text, row.textCapacity ? row.textCapacity : SIZE_MAX));
        }
        case PT_INT:
            return std::to_string(*static_cast<const int32_t*>(row.value));
        case PT_REAL: {
            std::string s = formatSignificant(*static_cast<const float*>(row.value), 4);
            if (s.size() > kMaxValueText) s.resize(kMaxValueText);
            return s;
        }
        case PT_ONOFF:
            return *static_cast<const int32_t*>(row.value) != 0 ? "1" : "0";
        case PT_YESNO:
            return *static_cast<const char*>(row.value) == 'Y' ? "1" : "0";
        case PT_CHOICE:
            return std::string(1, *static_cast<const char*>(row.value));
        default:
            return {};
    }
}

void parseValue(const ParamEntry& row, const std::string& text) {
    switch (rowKind(row)) {
        case PT_INT:
            *static_cast<int32_t*>(row.value) = leadingInt(text);
            break;
        case PT_REAL:
            *static_cast<float*>(row.value) = static_cast<float>(leadingReal(text));
            break;
        // A nonzero number is normalised to 1: "-3" stores 1.
        case PT_ONOFF:
            *static_cast<int32_t*>(row.value) = leadingInt(text) != 0 ? 1 : 0;
            break;
        default:
            break;
    }
}

}  // namespace mv

/*
 * Turns a float into decimal text by rounding it to a digit count first and then only placing
 * characters. decimalDigits supplies the digit string and point position, and fixedOnce lays them
 * out in one attempt at the field. formatFixed repeats that attempt with fewer digits until the
 * text fits. The width, trimmed and significant forms are successive layers over formatFixed,
 * while significantDigits hands out the digits themselves.
 */
#include "base/number_format.h"

#include "base/c_number.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace mv {

namespace {

// `digits` decimal digits of |v| rounded to nearest, with p the position of the decimal point
// relative to the first digit (123.4 -> "1234", p = 3; 0 -> all zeros, p = 0).
struct Digits {
    std::string text;
    int p = 0;
};

Digits decimalDigits(double v, int d) {
    Digits r;
    // %e would write zero with exponent 0 and so give p = 1; zero needs p = 0. This also catches
    // -0.0.
    if (v == 0.0) {
        r.text.assign(static_cast<size_t>(d), '0');
        return r;
    }
    // %e rounds to nearest, so a carry into a new digit moves the exponent (99.96 -> 1.00e+02).
    const std::string buf = printE(std::fabs(v), d - 1);
    const char* s = buf.c_str();
    for (; *s && *s != 'e'; ++s) {
        if (*s >= '0' && *s <= '9') r.text.push_back(*s);
    }
    // s stands on the 'e', so "1.00e+02" gives 2 + 1 = 3. Text without an 'e' would be read past
    // its end, hence finite input only.
    r.p = std::atoi(s + 1) + 1;
    return r;
}

std::string fixedOnce(double v, int d, int w, int k) {
    const bool negative = v < 0.0;
    const Digits dg = decimalDigits(v, d);
    const int p = dg.p;
    // q is the column of the decimal point: w = 10 and k = 2 give 7, leaving two columns after it.
    int q = w - k - 1;
    bool exponent = false;
    if (k == -1) {
        if (p >= 1) {
            exponent = negative ? p > w - 1 : p > w;
            // 123.4 with d = 4, w = 10 gets q = 8: five blanks, "123", the point, "4". When p >=
            // d, q = w and no point is written.
            if (!exponent) q = p >= d ? w : w + p - d - 1;
        } else {
            exponent = negative ? p < d + 3 - w : p < d + 2 - w;
            if (!exponent) q = w + p - d - 1;
        }
    } else {
        // The last test reduces to p < 3 - k: with k = 2, magnitudes below 1 take the exponent
        // form.
        exponent = p > q || (negative && p > q - 1) || p < q - w + 4;
    }

    std::string out;
    if (exponent) {
        if (negative) out.push_back('-');
        out.push_back(dg.text[0]);
        if (d > 1) {
            out.push_back('.');
            out.append(dg.text, 1, std::string::npos);
        }
        out.push_back('e');
        out += std::to_string(p - 1);
        if (static_cast<int>(out.size()) < w)
            out.insert(0, static_cast<size_t>(w) - out.size(), ' ');
        return out;
    }

    int s = q - p;
    // For p < 1 this keeps a column free for the 0 before the point.
    if (s > q - 1) s = q - 1;
    if (s < 0) s = 0;
    out.assign(static_cast<size_t>(s), ' ');
    if (negative) {
        if (s > 0) {
            out.back() = '-';
        } else {
            out.insert(out.begin(), '-');  // no room: the result is too wide and is retried
        }
    }
    if (p >= 1) {
        for (char c : dg.text) {
            if (static_cast<int>(out.size()) == q) out.push_back('.');
            out.push_back(c);
        }
        while (static_cast<int>(out.size()) < q) out.push_back('0');
        while (static_cast<int>(out.size()) < w) out.push_back(' ');
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-p), '0');
        out += dg.text;
        if (static_cast<int>(out.size()) > w) out.resize(static_cast<size_t>(w));
    }
    return out;
}

std::string notFinite(double v, int w) {
    std::string word = std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    if (static_cast<int>(word.size()) < w)
        word.insert(0, static_cast<size_t>(w) - word.size(), ' ');
    return word;
}

std::string trimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string formatFixed(float value, int digits, int width, int decimals) {
    const double v = value;
    if (!std::isfinite(v)) return notFinite(v, width);
    // Each pass rounds the value afresh: 123.456 in width 10 with 2 decimals takes 11 characters
    // at six digits, then fits as 123.46 at five.
    for (int d = digits; d >= 1; --d) {
        std::string out = fixedOnce(v, d, width, decimals);
        if (static_cast<int>(out.size()) <= width) return out;
    }
    return std::string(static_cast<size_t>(width > 0 ? width : 0), '*');
}

std::string formatWidth(float value, int digits) {
    // The six extra columns hold the sign, the point, the 'e' and a signed two-digit exponent,
    // enough for any finite float.
    return formatFixed(value, digits, digits + 6, -1);
}

std::string formatTrimmed(float value, int digits) {
    return trimBlanks(formatWidth(value, digits));
}

std::string formatSignificant(float value, int digits) {
    if (std::fabs(value) < 1e-35f) return "0";
    std::string s = formatTrimmed(value, digits);
    const auto e = s.find('e');
    // 1.50000e7 becomes 1.5e7 and 1.00000e7 becomes 1e7. Text without a point, such as 1200000,
    // keeps its zeros, which carry magnitude.
    if (e != std::string::npos) {
        size_t at = e;
        while (at > 0 && s[at - 1] == '0') --at;
        if (at > 0 && s[at - 1] == '.') --at;
        s.erase(at, e - at);
    } else if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

SignificantDigits significantDigits(float value, int digits) {
    if (!std::isfinite(value)) value = 0.0f;  // %e writes no digits for these
    Digits d = decimalDigits(value, digits);
    return {std::move(d.text), d.p};
}

}  // namespace mv

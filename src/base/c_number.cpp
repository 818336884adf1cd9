/*
 * Turns numbers into text and back with std::to_chars and std::from_chars, which ignore the
 * process locale. The print functions share convert, after clampPrecision has bounded the
 * precision so that the text fits a fixed buffer. Both readers go through readReal, which adds
 * what from_chars leaves out: leading blanks, a plus sign, and an infinity or zero for numbers out
 * of range.
 */
#include "base/c_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace mv {

namespace {

// Enough for "%.*f" of the largest double (309 digits) with any precision used here.
constexpr int kMaxPrecision = 100;
// The longest text has a sign, 309 digits, the point and 100 decimals, 411 characters in all;
// raise this together with kMaxPrecision.
constexpr std::size_t kBufferSize = 420;

int clampPrecision(int precision) {
    return precision < 0 ? 6 : precision > kMaxPrecision ? kMaxPrecision : precision;
}

std::string convert(double value, std::chars_format format, int precision) {
    char buffer[kBufferSize];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, r.ptr);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// For a number too large or too small for its type: whether it is too large, from where its
// first significant digit stands and its exponent.
bool tooLarge(const char* first, const char* last) {
    // The number is below 10^magnitude and at least a tenth of it: "12e400" gives 2 + 400 = 402,
    // too large; "0.001e-400" gives -2 - 400 = -402, too small.
    long long magnitude = 0;
    const char* p = first;
    while (p < last && *p == '0') ++p;
    long long intDigits = 0;
    while (p < last && *p >= '0' && *p <= '9') {
        ++intDigits;
        ++p;
    }
    magnitude = intDigits;
    if (p < last && *p == '.') {
        ++p;
        if (intDigits == 0) {
            while (p < last && *p == '0') {
                --magnitude;
                ++p;
            }
        }
        while (p < last && *p >= '0' && *p <= '9') ++p;
    }
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        long long exponent = 0;
        for (; p < last && *p >= '0' && *p <= '9'; ++p) {
            // Further digits are dropped once the exponent is this big, so a long one cannot
            // overflow.
            if (exponent < 1000000000LL) exponent = exponent * 10 + (*p - '0');
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

template <typename Real>
Real readReal(const char* text, const char** end) {
    // Set first, so that each early return reports that nothing was used.
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-') return 0;  // from_chars would take a second sign
    const char* last = p + std::strlen(p);
    Real value = 0;
    const auto r = std::from_chars(p, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves value unchanged when out of range, so the result is chosen here.
        value = tooLarge(p, r.ptr) ? std::numeric_limits<Real>::infinity() : Real(0);
    }
    if (end) *end = r.ptr;
    return negative ? -value : value;
}

}  // namespace

std::string printE(double value, int precision) {
    return convert(value, std::chars_format::scientific, clampPrecision(precision));
}

std::string printF(double value, int precision) {
    return convert(value, std::chars_format::fixed, clampPrecision(precision));
}

std::string printFPoint(double value, int precision) {
    std::string text = printF(value, precision);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += '.';
    return text;
}

std::string printG(double value, int precision) {
    // Raised to 1 first, since clampPrecision would turn a negative precision into 6.
    return convert(value, std::chars_format::general,
                   clampPrecision(precision < 1 ? 1 : precision));
}

double readDouble(const char* text, const char** end) {
    return readReal<double>(text, end);
}

float readFloat(const char* text, const char** end) {
    return readReal<float>(text, end);
}

}  // namespace mv

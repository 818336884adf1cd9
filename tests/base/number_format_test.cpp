/*
 * Pins the exact text of the number formatters, padding included, for float input. Tables hold the
 * ordinary cases of significant-digit, fixed-width and event-time output, and a last test covers
 * zero, tiny, infinite and NaN values and a format that cannot be met. The tests share no state.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace mv {
namespace {

// One value in three forms: 3 and 4 significant digits without padding, and 3 digits right-aligned
// in 9 characters. The padded form keeps trailing zeros, so 1 is "1" in the first and "1.00" after
// five blanks in the last.
struct SignificantCase {
    float value;
    const char* sig3;
    const char* sig4;
    const char* width3;
};

TEST(NumberFormat, ExamplesTable) {
    const SignificantCase cases[] = {
        {1.0f, "1", "1", "     1.00"},
        {2.5f, "2.5", "2.5", "     2.50"},
        {-23.456f, "-23.5", "-23.46", "    -23.5"},
        {0.01234f, "0.0123", "0.01234", "   0.0123"},
        {0.00001234f, "0.0000123", "0.00001234", "0.0000123"},
        {0.000001234f, "1.23e-6", "1.234e-6", "  1.23e-6"},
        {99.96f, "100", "99.96", "      100"},
        {123456.0f, "123000", "123500", "   123000"},
        {1e12f, "1e12", "1e12", "  1.00e12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSignificant(c.value, 3), c.sig3) << c.value;
        EXPECT_EQ(formatSignificant(c.value, 4), c.sig4) << c.value;
        EXPECT_EQ(formatWidth(c.value, 3), c.width3) << c.value;
    }
}

// The point stays in the sixth column while it can: 12345.678 would need 8 digits, so it loses a
// decimal and gets a blank at the end. 123456.7 and values below 0.1 such as 0.0999 change to an
// exponent, but 0 does not.
TEST(NumberFormat, EventTimeColumn) {
    // formatFixed with 7 digits in 9 characters and 3 decimals.
    const std::pair<float, const char*> cases[] = {
        {12.3456f, "   12.346"},  {1234.5678f, " 1234.568"}, {12345.678f, "12345.68 "},
        {0.5f, "    0.500"},      {-1.5f, "   -1.500"},      {0.0999f, "9.9900e-2"},
        {123456.7f, "1.23457e5"}, {0.1f, "    0.100"},       {0.0f, "    0.000"},
        {0.012f, "1.2000e-2"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatFixed(value, 7, 9, 3), text) << value;
}

TEST(NumberFormat, EdgeCases) {
    // With no digits allowed the field is filled with asterisks to its width of 6.
    EXPECT_EQ(formatFixed(5.0f, 0, 6, -1), "******");
    EXPECT_EQ(formatTrimmed(-23.456f, 3), "-23.5");
    // So small a value becomes a plain "0", without a minus sign for the negative one, while
    // 1.5e-30 below is still written out.
    EXPECT_EQ(formatSignificant(1e-36f, 4), "0");
    EXPECT_EQ(formatSignificant(-1e-36f, 4), "0");
    EXPECT_EQ(formatSignificant(0.0f, 4), "0");
    EXPECT_EQ(formatSignificant(3.14159f, 4), "3.142");
    EXPECT_EQ(formatSignificant(0.1f, 4), "0.1");
    EXPECT_EQ(formatSignificant(99.9f, 4), "99.9");
    EXPECT_EQ(formatSignificant(20000.0f, 4), "20000");
    EXPECT_EQ(formatSignificant(-100.0f, 4), "-100");
    EXPECT_EQ(formatSignificant(-0.000001234f, 3), "-1.23e-6");
    EXPECT_EQ(formatSignificant(1.5e-30f, 4), "1.5e-30");
    // Never a trailing point or fraction zero.
    for (float v : {10.0f, 100.5f, 0.25f, 1000.0f, 1.0e7f, 2.0e-5f}) {
        const std::string s = formatSignificant(v, 4);
        EXPECT_NE(s.back(), '.') << s;
        // Whole numbers and exponents may rightly end in 0, as 1000 does, so only plain decimals
        // are checked.
        if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
            EXPECT_NE(s.back(), '0') << s;
        }
    }
    EXPECT_EQ(formatFixed(INFINITY, 7, 9, 3), "      inf");
    EXPECT_EQ(formatSignificant(NAN, 4), "nan");
}

}  // namespace
}  // namespace mv

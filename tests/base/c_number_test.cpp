// The locale-free conversions write what printf writes in the C locale, byte for byte (three
// exponent digits, "-0", "inf", the point kept by '#'), and read what strtod reads, also while
// the process runs in a comma-decimal locale.
#include "base/c_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace mv {
namespace {

// The format must take an int precision and then a double, as "%.*e" does. The result follows the
// locale in force at the call, so references have to be made before any switch.
std::string cPrintf(const char* format, int precision, double value) {
    // The longest text here is the largest double with 9 decimals: 309 digits, the point and 9
    // more, 319 characters, which fits.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

// Values with every kind of rounding, carry, exponent width and sign, and random ones.
std::vector<double> sampleValues() {
    // 0.5, 1.5 and 2.5 are exact ties and print as 0, 2 and 2 without decimals; 99.96 carries into
    // a new digit at one decimal, giving 100.0; 1e-310 is subnormal.
    std::vector<double> v = {0.0,
                             -0.0,
                             0.05,
                             5e-2,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             9.9995,
                             99.96,
                             999.95,
                             1e-5,
                             1.2345e-100,
                             1e100,
                             -1e300,
                             3.7,
                             137.6,
                             40.0,
                             1e21,
                             123456789.0,
                             0.00049,
                             65535.5,
                             1e-310,
                             -3.054,
                             0.1,
                             1.0 / 3.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min()};
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 2000; ++i) v.push_back(mantissa(engine) * std::pow(10.0, exponent(engine)));
    // Floats widened to double bring in their own rounding error, as when 0.1f becomes
    // 0.10000000149.
    for (int i = 0; i < 500; ++i) v.push_back(static_cast<float>(mantissa(engine)));
    return v;
}

// Runs `check` in the C locale and, when it is installed, in de_DE.UTF-8 (where printf would
// write "3,7"); the C library's reference always runs in the C locale.
template <typename Check>
void inEachLocale(Check check) {
    check();
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 3.7);
    // Without this check a locale that still writes a point would make the second pass prove
    // nothing. It is non-fatal so that the locale is still restored below.
    EXPECT_STREQ(buffer, "3,7") << "the comma locale is in effect";
    check();
    // Reached even after a fatal assertion in check, since that returns from the lambda alone.
    // Later tests rely on the old locale being back.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(CNumber, WritesAsPrintfInTheCLocale) {
    const std::vector<double> values = sampleValues();
    struct Expected {
        std::string e, f, fPoint, g;
    };
    std::vector<std::vector<Expected>> reference;  // [value][precision]
    for (double v : values) {
        std::vector<Expected> row;
        // Precision p is also the index into the row, so this range must match the one in the
        // comparison below. At precision 0 the '#' form differs from the plain one: 3.7 gives "4."
        // and not "4".
        for (int p = 0; p <= 9; ++p) {
            row.push_back({cPrintf("%.*e", p, v), cPrintf("%.*f", p, v), cPrintf("%#.*f", p, v),
                           cPrintf("%.*g", p, v)});
        }
        reference.push_back(row);
    }
    // ASSERT stops a pass at its first mismatch; otherwise one mistake could be reported for
    // thousands of the 2,530 values at ten precisions.
    inEachLocale([&] {
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (int p = 0; p <= 9; ++p) {
                const Expected& want = reference[i][static_cast<std::size_t>(p)];
                ASSERT_EQ(printE(values[i], p), want.e) << values[i] << " " << p;
                ASSERT_EQ(printF(values[i], p), want.f) << values[i] << " " << p;
                ASSERT_EQ(printFPoint(values[i], p), want.fPoint) << values[i] << " " << p;
                ASSERT_EQ(printG(values[i], p), want.g) << values[i] << " " << p;
            }
        }
    });
}

TEST(CNumber, ReadsAsStrtodInTheCLocale) {
    // Besides plain numbers these cover overflow to infinity, underflow, and text that is a number
    // only at its start: "12abc" gives 12 after 2 characters, "1e+" gives 1 after 1, and "abc"
    // gives 0 after none. "1,5" must stop at the comma, where strtod in a comma locale would read
    // 1.5.
    const std::vector<std::string> texts = {
        "3.7",    " \t-2.25", "+40",
        "1e3",    "1E-3",     ".5",
        "5.",     "1.5e999",  "-1.5e999",
        "1e-999", "0",        "-0",
        "12abc",  "abc",      "",
        "-",      "1.2.3",    "007",
        "1,5",    "--5",      "+-5",
        "-+5",    "2048.",    "1e",
        "1e+",    "65535.5",  "0.000000000000000000000000000001"};
    struct Expected {
        double d;
        float f;
        std::size_t used;
    };
    std::vector<Expected> reference;
    for (const std::string& t : texts) {
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        // The float reference comes from strtof and not from narrowing d, since rounding twice can
        // give a different last bit.
        reference.push_back(
            {d, std::strtof(t.c_str(), nullptr), static_cast<std::size_t>(end - t.c_str())});
    }
    inEachLocale([&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const char* end = nullptr;
            const double d = readDouble(texts[i].c_str(), &end);
            EXPECT_EQ(d, reference[i].d) << texts[i];
            // EXPECT_EQ holds 0 and -0 to be equal, so the sign of "-0" needs its own check.
            EXPECT_EQ(std::signbit(d), std::signbit(reference[i].d)) << texts[i];
            EXPECT_EQ(readFloat(texts[i].c_str()), reference[i].f) << texts[i];
            EXPECT_EQ(static_cast<std::size_t>(end - texts[i].c_str()), reference[i].used)
                << texts[i];
        }
    });
}

}  // namespace
}  // namespace mv

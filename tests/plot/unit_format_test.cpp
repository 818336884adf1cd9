#include "plot/unit_format.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

struct UnitCase {
    const char* unit;
    float value;
    int digits;
    const char* text;
    float rounded;
};

TEST(FormatWithUnit, PrefixLadder) {
    const UnitCase cases[] = {
        {"ms", 23.4f, 1, "20 ms", 20.0f},
        {"ms", 2000.0f, 1, "2 s", 2000.0f},
        {"pA / ms", 20.0f, 1, "20 pA / ms", 20.0f},
        {"ms", 40.94f, 1, "40 ms", 40.0f},
        {"pA", 1000.0f, 1, "1 nA", 1000.0f},
        {"pA", 1234.0f, 2, "1.2 nA", 1200.0f},
        {"pA", -40.0f, 1, "-40 pA", -40.0f},
        {"ms", 0.5f, 1, "500 \xC2\xB5s", 0.5f},
        {"mV", 0.004f, 1, "4 \xC2\xB5V", 0.004f},
        // A one-character unit is a base unit.
        {"s", 2000.0f, 1, "2 ks", 2000.0f},
        {"A", 3e-11f, 1, "30 pA", 3e-11f},
        // Micro as UTF-8, Greek mu and the Latin-1 byte of ABF headers.
        {"\xC2\xB5"
         "A",
         0.002f, 1, "2 nA", 0.002f},
        {"\xCE\xBC"
         "A",
         2000.0f, 1, "2 mA", 2000.0f},
        {"\xB5"
         "A",
         0.002f, 1, "2 nA", 0.002f},
        // A first character off the ladder keeps the unit whole.
        {"V/s", 2000.0f, 1, "2 kV/s", 2000.0f},
        // Blank: the number alone; '%': hundredths.
        {" ", 12.34f, 2, "12", 12.0f},
        {"%", 0.5f, 2, "50 %", 0.5f},
        // Beyond the ladder: exponent form with the base unit.
        {"fA", 1e-4f, 1, "1.e-19 A", 1e-4f},
        // Zero keeps the unit as given instead of "000 ms".
        {"ms", 0.0f, 1, "0 ms", 0.0f},
    };
    for (const auto& c : cases) {
        const ValueWithUnit r = formatWithUnit(c.unit, c.value, c.digits);
        EXPECT_EQ(r.text, c.text) << c.unit << " " << c.value;
        EXPECT_FLOAT_EQ(r.rounded, c.rounded) << c.unit << " " << c.value;
    }
}

TEST(UnitPrefix, UnitOfScaledValues) {
    const std::pair<const char*, float> units[] = {
        {"pA", 1000.0f},  {"ms", 1000.0f}, {"pA", 0.001f}, {"mV", 0.001f},
        {"V/s", 1000.0f}, {" x", 1000.0f}, {"s", 1e6f}};
    const char* expected[] = {"nA", "s", "fA", "\xC2\xB5V", "", "", "Ms"};
    for (size_t i = 0; i < std::size(units); ++i) {
        EXPECT_EQ(unitPrefix(units[i].first, units[i].second), expected[i]) << units[i].first;
    }
}

}  // namespace
}  // namespace mv

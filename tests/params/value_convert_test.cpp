/*
 * Checks how text becomes numbers and how parameter table rows turn text into settings and back.
 * The loose number readers are tested alone first. Then a whole table is built over one
 * DetectParams, and since its rows write straight into that object, a parse is checked both in the
 * field and in the text formatValue gives.
 */
#include "params/value_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "support/test_host.h"

namespace mv {
namespace {

TEST(ValueConvert, LeadingNumbers) {
    // Reading stops at the first character that cannot continue an integer, so "1E3" gives 1, and
    // values out of range clamp to the int limits.
    const std::pair<const char*, int> ints[] = {{"", 0},
                                                {"12", 12},
                                                {"  -7x", -7},
                                                {"+5", 5},
                                                {"1E3", 1},
                                                {"abc", 0},
                                                {"99999999999", 2147483647},
                                                {"-99999999999", -2147483647 - 1}};
    for (const auto& [text, v] : ints) EXPECT_EQ(leadingInt(text), v) << text;
    // An exponent without digits is dropped ("1e" is 1), and "0x10" ends at the x.
    const std::pair<const char*, double> reals[] = {
        {"", 0},     {"1e3", 1000},        {"1.5e1", 15}, {" -2.5", -2.5},
        {".5", 0.5}, {"3.14159", 3.14159}, {"12a", 12},   {"1e", 1},
        {"inf", 0},  {"nan", 0},           {"0x10", 0},   {"-", 0}};
    for (const auto& [text, v] : reals) EXPECT_DOUBLE_EQ(leadingReal(text), v) << text;
    EXPECT_TRUE(std::isinf(leadingReal("1e999")));
}

TEST(ValueConvert, RowsByKind) {
    test::RecordingHost host;
    DetectParams p;
    DialogSpec dialog;
    ParamEntry table[kParamRows];
    PageLayout pages;
    ASSERT_EQ(buildParamTable(dialog, p, table, pages, host), 1);
    // Positions in the table: a row inserted earlier shifts them.
    const int realRow = 13, intRow = 8, yesNoRow = 1, choiceRow = 47;
    EXPECT_EQ(formatValue(table[realRow]), "20");
    parseValue(table[realRow], "3.14159");
    EXPECT_FLOAT_EQ(p.startLevelPct, 3.14159f);
    // Only the text is rounded; the field keeps 3.14159.
    EXPECT_EQ(formatValue(table[realRow]), "3.142");
    parseValue(table[intRow], "1E3");
    EXPECT_EQ(p.frameLength, 1);
    EXPECT_EQ(formatValue(table[intRow]), "1");
    EXPECT_EQ(formatValue(table[yesNoRow]), "0");
    EXPECT_EQ(formatValue(table[choiceRow]), "T");
    std::snprintf(p.frameList, sizeof p.frameList, "1..120");
    EXPECT_EQ(formatValue(table[0]), "1..120");

    int32_t flag = 0;
    ParamEntry onOff;
    onOff.value = &flag;
    onOff.typeFlags = PT_ONOFF;
    parseValue(onOff, "7");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(formatValue(onOff), "1");
}

}  // namespace
}  // namespace mv

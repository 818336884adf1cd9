/*
 * Checks how a typed text is validated against a table row and, if it passes, stored in the row's
 * variable. The verdict tells the outcomes apart: stored, invalid with a report and the previous
 * text, accepted without storing, or nothing to check. Tests look at the returned texts and also
 * at the record itself, through formatValue or its raw bytes, because a rejected text must leave
 * the record untouched. Cases get a new table each, so one stored value cannot influence the next.
 */
#include "params/value_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/value_convert.h"
#include "support/test_host.h"

namespace mv {
namespace {

// The parameter table over a record of its own; the "Frames" row as after opening a file of 120
// frames.
struct Table {
    DetectParams params;
    DialogSpec dialog;
    ParamEntry rows[kParamRows];
    PageLayout pages;

    Table() {
        // The host can be local because it is needed only while the table is built.
        test::RecordingHost host;
        EXPECT_EQ(buildParamTable(dialog, params, rows, pages, host), 1);
        ParamEntry& frames = row("Frames");
        // As built, the row allows 1 to 999999; the narrower range makes frame 121 the first one
        // rejected.
        frames.minValue = 1.0;
        frames.maxValue = 120.0;
        std::strcpy(params.frameList, "1..120");
    }
    ParamEntry& row(const char* label) {
        const int i = findParamRow(rows, kParamRows, label);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and row 0 is returned below to keep the reference valid.
        EXPECT_GE(i, 0) << label;
        return rows[i < 0 ? 0 : i];
    }
};

// Takes the whole object, so a stray write to any field shows. Padding bytes are included, so
// compare snapshots of one and the same object, not of two records.
std::vector<unsigned char> bytesOf(const DetectParams& p) {
    const auto* b = reinterpret_cast<const unsigned char*>(&p);
    return std::vector<unsigned char>(b, b + sizeof p);
}

TEST(ValueCheck, ReportsNameTheRowItsKindAndItsRange) {
    struct Case {
        const char* label;
        const char* text;
        const char* message;  // after the label and its line break
    };
    // Most texts lie just past a limit, such as 63 for a minimum of 64. The wording follows the
    // row's kind, integer or number, and a row without a range, like "Maximum Current (pA)", gets
    // no limits in its message. The two blanks in the frame list message are part of the expected
    // text.
    const Case cases[] = {
        {"Frame length (samples)", "63", "must be an integer between 64 and 30000!"},
        {"Cal. pos. (1..25)", "26", "must be an integer between 0 and 25!"},
        {"% trig. level to mark event start", "100", "must be a number between 0.1 and 99.9!"},
        {"Diff. trigger ([+-]pa/ms)", "-101", "must be a number between -100 and 100!"},
        {"PSC decay complete (pA) ", "0.001", "must be a number between 0.01 and 1000!"},
        {"Estimated Tau d,w (ms)", "20001", "must be a number between 0 and 20000!"},
        {"Maximum Current (pA)", "12a", "must be a number!"},
        {"Frames", "1..121", "must be a valid list of numbers  between 1 and 120!"},
    };
    for (const Case& c : cases) {
        Table t;
        const ValueCheck check = checkValue(t.row(c.label), c.text);
        EXPECT_EQ(check.verdict, CheckVerdict::invalid) << c.label;
        EXPECT_EQ(check.report, std::string(c.label) + "\n" + c.message);
    }
}

TEST(ValueCheck, ValidValuesAreStoredAndShownInTheirOwnForm) {
    struct Case {
        const char* label;
        const char* text;
        const char* shown;
    };
    // An integer row takes the leading digits, so "1E3" stores 1, while a real row reads the
    // exponent and "1.5e1" stores 15. An empty text or a lone "-" counts as 0 and passes where 0
    // is in range. Letters in a frame list are stored in upper case.
    const Case cases[] = {
        {"Filtering (Hz)", "1.5e1", "15"},
        {"Filtering (Hz)", "2.50", "2.5"},
        {"Filtering (Hz)", "3.14159", "3.142"},
        {"Filtering (Hz)", "", "0"},
        {"Filtering (Hz)", "-", "0"},
        {"Cal. pos. (1..25)", "5", "5"},
        {"Cal. pos. (1..25)", "1E3", "1"},
        {"Cal. pos. (1..25)", "0", "0"},
        {"Cal. pos. (1..25)", "25", "25"},
        {"Cal. pos. (1..25)", "", "0"},
        {"Frame length (samples)", "64", "64"},
        {"Frame length (samples)", "30000", "30000"},
        {"% trig. level to mark event start", "99.9", "99.9"},
        {"Differentiation window (ms)", "0.1", "0.1"},
        {"PSC decay complete (pA) ", "0.01", "0.01"},
        {"Half width > (negative for <)", "-200", "-200"},
        {"Maximum Current (pA)", "-1e6", "-1000000"},
        {"Maximum Current (pA)", "1e12", "1e12"},
        {"Frames", "1..10,x5", "1..10,X5"},
        {"Frames", "1..120q5", "1..120Q5"},
        {"Frames", "3,3,3", "3,3,3"},
        {"Frames", "5..", "5.."},  // completed by the run, for the file then open
    };
    for (const Case& c : cases) {
        Table t;
        const ParamEntry& row = t.row(c.label);
        const ValueCheck check = checkValue(row, c.text);
        EXPECT_EQ(check.verdict, CheckVerdict::stored) << c.label << " " << c.text;
        EXPECT_EQ(check.text, c.shown) << c.label << " " << c.text;
        // Formats the variable again, which proves that it was changed and not just the returned
        // text.
        EXPECT_EQ(formatValue(row), c.shown) << c.label << " " << c.text;
        EXPECT_TRUE(check.report.empty());
    }
}

TEST(ValueCheck, StoredRealKeepsAllItsDigits) {
    Table t;
    checkValue(t.row("Filtering (Hz)"), "3.14159");
    // Only the shown text is rounded to 3.142; the variable keeps what was typed.
    EXPECT_FLOAT_EQ(t.params.filterHz, 3.14159f);
    checkValue(t.row("% trig. level to mark event start"), "99.9");
    // As a 32-bit real 99.9 is about 99.9000015, slightly above the row's limit of 99.9. The value
    // must pass all the same, so the comparison with the limit cannot be made on the stored real.
    EXPECT_EQ(t.params.startLevelPct, 99.9f);
}

TEST(ValueCheck, InvalidValuesNeverReachTheirVariable) {
    struct Case {
        const char* label;
        const char* text;
        const char* previous;
    };
    // Typed text is held to stricter rules than text from a file: a plus sign, surrounding blanks
    // or a decimal comma are refused. An empty frame length counts as 0 and fails because the
    // minimum is 64, whereas the calibration position accepts it.
    const Case cases[] = {
        {"Filtering (Hz)", "1,5", "500"},
        {"Filtering (Hz)", "+5", "500"},
        {"Filtering (Hz)", "5 ", "500"},
        {"Filtering (Hz)", "10000.01", "500"},
        {"Cal. pos. (1..25)", " 5", "15"},
        {"Cal. pos. (1..25)", "-1", "15"},
        {"Frame length (samples)", "2048.0", "2048"},
        {"Frame length (samples)", "", "2048"},
        {"Frame length (samples)", "99999999999", "2048"},
        {"% trig. level to mark event start", "99.91", "20"},
        {"Differentiation window (ms)", "0.09", "2"},
        {"Maximum Current (pA)", "12a", "5"},
        {"Maximum Current (pA)", "1e39", "5"},  // infinite as a 32-bit real
        {"Frames", "1, 5", "1..120"},
        {"Frames", "", "1..120"},
        {"Frames", "0..5", "1..120"},
        {"Frames", "1..10Q0", "1..120"},
        {"Frames", "1..10q", "1..120"},
        {"Frames", "3,X3", "1..120"},
    };
    for (const Case& c : cases) {
        Table t;
        const std::vector<unsigned char> before = bytesOf(t.params);
        const ValueCheck check = checkValue(t.row(c.label), c.text);
        EXPECT_EQ(check.verdict, CheckVerdict::invalid) << c.label << " " << c.text;
        EXPECT_EQ(check.previousText, c.previous) << c.label << " " << c.text;
        // On rejection text is the old value as well, so whoever shows check.text puts the field
        // back to what the variable holds.
        EXPECT_EQ(check.text, c.previous) << c.label << " " << c.text;
        EXPECT_FALSE(check.report.empty());
        EXPECT_TRUE(bytesOf(t.params) == before) << c.label << " " << c.text;
    }
}

TEST(ValueCheck, FrameListsMustFitTheirBuffer) {
    Table t;
    // The list grows by two characters at a time and stops at the first length that leaves no room
    // for the terminating zero.
    std::string longList = "1";
    while (longList.size() < kFrameListSize) longList += ",1";  // one more than it holds
    const std::vector<unsigned char> before = bytesOf(t.params);
    EXPECT_EQ(checkValue(t.row("Frames"), longList).verdict, CheckVerdict::invalid);
    EXPECT_TRUE(bytesOf(t.params) == before);
    // The longest list that fits, leaving one byte for the terminating zero. The cut may fall
    // right after a comma, so the last character is made a digit; the final number is then 2 or
    // 12, both within 1 to 120.
    longList.resize(kFrameListSize - 1);
    longList.back() = '2';
    EXPECT_EQ(checkValue(t.row("Frames"), longList).verdict, CheckVerdict::stored);
    EXPECT_EQ(std::string(t.params.frameList), longList);
}

TEST(ValueCheck, FrameListBoundsAreTruncatedToIntegers) {
    Table t;
    ParamEntry& frames = t.row("Frames");
    // 1.9 becomes 1 and 10.9 becomes 10. Without truncation frame 1 would lie below the minimum,
    // and with rounding frame 11 would be allowed.
    frames.minValue = 1.9;
    frames.maxValue = 10.9;
    EXPECT_EQ(checkValue(frames, "1..10").verdict, CheckVerdict::stored);
    EXPECT_EQ(checkValue(frames, "11").verdict, CheckVerdict::invalid);
}

TEST(ValueCheck, RowsWithoutACheck) {
    Table t;
    const std::vector<unsigned char> before = bytesOf(t.params);
    for (const char* label : {"Axes", "Automatic Vertical Scaling:All,One,Ten,Full,Same"}) {
        // Yes/no and choice rows hand back the text as it came, even one that is no valid value
        // for them.
        const ValueCheck check = checkValue(t.row(label), "garbage");
        EXPECT_EQ(check.verdict, CheckVerdict::nothingToCheck) << label;
        EXPECT_EQ(check.text, "garbage");
    }
    int32_t onOff = 1;
    ParamEntry onOffRow{&onOff, nullptr, PT_ONOFF, "StatusBoxOn", 0, 0, 0};
    EXPECT_EQ(checkValue(onOffRow, "x").verdict, CheckVerdict::nothingToCheck);
    EXPECT_EQ(onOff, 1);

    char font[101] = "comic sans ms";
    ParamEntry textRow{font, nullptr, PT_TEXT, "Font", 0, 0, sizeof font};
    const ValueCheck check = checkValue(textRow, "Arial, 12 pt");
    // Unlike stored, this verdict leaves the variable alone: the text is returned, and font still
    // holds its old content below.
    EXPECT_EQ(check.verdict, CheckVerdict::accepted);
    EXPECT_EQ(check.text, "Arial, 12 pt");
    EXPECT_STREQ(font, "comic sans ms");
    EXPECT_TRUE(bytesOf(t.params) == before);
}

TEST(ValueCheck, ReportCaption) {
    EXPECT_STREQ(kParameterErrorCaption, "Parameter Error");
}

}  // namespace
}  // namespace mv

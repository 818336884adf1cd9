/*
 * Checks how a parameter table is written to a section of an ini-style file and read back from it.
 * A test builds a table over a record of its own, changes values through fields, row pointers or
 * labels, and hands the dialog to the write or read call. The outcome is judged by the raw bytes
 * of the file, by parsing it, or by comparing the rows' texts with those of a second record that
 * was left alone. Both calls return the table's row count on success, whatever number of keys the
 * file holds, and 0 on failure. The last tests cover the detector settings, which the same two
 * calls carry in a second section.
 */
#include "params/param_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "params/detect_params.h"
#include "params/param_table.h"
#include "params/value_convert.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

// A parameter record with its own table, as the program builds it.
struct Params {
    test::RecordingHost host;
    // The table's value pointers point into this record, and the dialog points at the table and
    // the pages below. A Params must therefore stay where it was built: a copy's dialog and rows
    // would still refer to the first object.
    DetectParams record;
    DialogSpec dialog;
    ParamEntry table[kParamRows];
    PageLayout pages;
    Params() { EXPECT_EQ(buildParamTable(dialog, record, table, pages, host), 1); }

    // Every row's value as stored in files, in table order: a whole-record fingerprint.
    std::vector<std::string> texts() const {
        // Values are compared in their file form, where a real has four significant digits, so
        // records that differ only beyond that give equal texts. The detector settings have no
        // rows in this table; tests check them through record.detector.
        std::vector<std::string> out;
        for (const auto& row : table)
            out.push_back(std::string(row.label) + "=" + formatValue(row));
        return out;
    }
    // The result is negative when no row has the label, so a label that comes from a case list is
    // checked before it is used as an index.
    int row(const char* label) const { return findParamRow(table, kParamRows, label); }
};

// Splits at CR LF only, so a lone LF stays inside its line and spoils the comparison. A last line
// without an ending gets a marker for the same reason: "a\r\nb" gives "a" and "b<no CR LF>", while
// "a\r\n" gives just "a".
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(ParamFiles, DefaultsWithA120FrameFileWriteTheExampleLayout) {
    test::TempDir dir;
    Params p;
    // The list is empty in a new record, so it has to be filled before the write for the first
    // expected row to read 1..120.
    std::strcpy(p.record.frameList, "1..120");
    const std::string path = dir.file("defaults.mvl");
    std::string error;
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, path, &error), kParamRows) << error;
    const auto lines = crlfLines(test::readFileBytes(path));
    // One header line plus one line per row. Detector settings at their defaults add no section;
    // if they did, the count would be higher. The check is fatal because the iterator arithmetic
    // below needs at least that many lines.
    ASSERT_EQ(lines.size(), 1u + kParamRows);
    // The blank before "=" in "Individual traces =1" belongs to the label, which is written
    // unchanged.
    const std::vector<std::string> first = {
        "[Parameters]",
        "Frames=1..120",
        "Axes=0",
        "Cal. pos. (1..25)=15",
        "Enable Sweep Display=1",
        "Individual traces =1",
        "Individual events=1",
        "Enable live stats=1",
        "Zero Lines?=1",
        "Frame length (samples)=2048",
        "Filtering (Hz)=500",
        "Differentiation window (ms)=2",
    };
    const std::vector<std::string> last = {
        "Automatic Vertical Scaling:All,One,Ten,Full,Same=T",
        "Maximum Current (pA)=5",
        "Minimum Current (pA)=0",
        "Maximum dI/dt (pA/ms)=0",
        "Minimum dI/dt (pA/ms)=0",
    };
    // The header and the first 11 rows make up these 12 lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12), first);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), last);
    // Every row in table order, keys exactly the labels; the off rows start as 0 bytes.
    for (int i = 0; i < kParamRows; ++i) {
        EXPECT_EQ(lines[1 + i].substr(0, lines[1 + i].find('=')), p.table[i].label) << i;
    }
    EXPECT_EQ(lines[1 + p.row("Output raster file?")], "Output raster file?=0");
    EXPECT_EQ(lines[1 + p.row("PSC decay complete (pA) ")], "PSC decay complete (pA) =1");
    EXPECT_EQ(lines[1 + p.row("Events must be larger than X pA")],
              "Events must be larger than X pA=0.1");

    Params back;
    EXPECT_EQ(readParamSection("Parameters", back.dialog, path, &error), kParamRows) << error;
    Params expected;
    std::strcpy(expected.record.frameList, "1..120");
    // In a new record rasterFile is a zero byte rather than 'N'. The file says 0 for both rows,
    // and the expected record spells that out as an explicit no.
    expected.record.rasterFile = expected.record.rasterWithEpisodes = 'N';
    EXPECT_EQ(back.texts(), expected.texts());
}

TEST(ParamFiles, EveryRealAndTheFrameListRoundTrip) {
    test::TempDir dir;
    const std::string path = dir.file("reals.mvl");
    // The samples include negative, tiny and huge values, outside the range of many rows. That
    // works because neither the direct assignment below nor reading a file checks a range.
    const float samples[] = {3.14159f, -0.0123456f, 12345.6f, 1e-7f, 2e20f, 0.1f, -99.95f};
    for (const float v : samples) {
        Params p;
        std::strcpy(p.record.frameList, "1..10,12..20,25..40,X30..35");
        for (auto& row : p.table) {
            // The cast is valid only for rows of kind PT_REAL, whose value pointer refers to a
            // float. rowKind is used because typeFlags also carries bits for the range and the
            // page end.
            if (rowKind(row) == PT_REAL) *static_cast<float*>(row.value) = v;
        }
        ASSERT_EQ(writeParamSection("Parameters", p.dialog, path), kParamRows);
        const std::string saved = test::readFileBytes(path);

        Params back;
        ASSERT_EQ(readParamSection("Parameters", back.dialog, path), kParamRows);
        // The file keeps four significant digits, so the value expected back is the rounded one,
        // not v: 3.14159 becomes 3.142 and 12345.6 becomes 12350. Parsing the same text makes an
        // exact comparison possible.
        const float stored = static_cast<float>(leadingReal(formatSignificant(v, 4)));
        for (const auto& row : back.table) {
            if (rowKind(row) == PT_REAL) {
                EXPECT_EQ(*static_cast<float*>(row.value), stored) << v;
            }
        }
        EXPECT_STREQ(back.record.frameList, "1..10,12..20,25..40,X30..35");
        // What was read writes the same file again.
        ASSERT_EQ(writeParamSection("Parameters", back.dialog, path), kParamRows);
        // Rounding a value that is already rounded changes nothing, so repeated loading and saving
        // does not let the numbers drift.
        EXPECT_EQ(test::readFileBytes(path), saved) << v;
    }
    Params p;
    p.record.diffTrigger = 3.14159f;
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, path), kParamRows);
    // The line breaks on both sides make this match a whole line, so extra digits after 3.142
    // would fail.
    EXPECT_NE(test::readFileBytes(path).find("\r\nDiff. trigger ([+-]pa/ms)=3.142\r\n"),
              std::string::npos);
    Params back;
    readParamSection("Parameters", back.dialog, path);
    EXPECT_EQ(back.record.diffTrigger, 3.142f);
}

TEST(ParamFiles, ReadStoresByKindWithoutChecks) {
    struct Case {
        const char* line;  // the section's only line
        const char* label;
        const char* expected;  // formatValue of the row afterwards
    };
    // Keys match regardless of case, and "Individual traces" finds the label that ends in a blank.
    // Numbers are taken from the start of the text and the rest is ignored: "2048.0" gives 2048,
    // and "abc" gives 0. A choice row keeps the first letter, even one that is not among its
    // choices.
    const Case cases[] = {
        {"Axes=1", "Axes", "1"},
        {"Axes=1 yes", "Axes", "1"},
        {"Axes=Y", "Axes", "0"},  // only a leading '1' means yes
        {"Axes=  1", "Axes", "1"},
        {"Zero Lines?=0", "Zero Lines?", "0"},
        {"Zero Lines?=true", "Zero Lines?", "0"},
        {"Zero Lines?=", "Zero Lines?", "1"},  // empty: unchanged
        {"zero lines?=0", "Zero Lines?", "0"},
        {"Individual traces=0", "Individual traces ", "0"},
        {"Automatic Vertical Scaling:All,One,Ten,Full,Same=Full",
         "Automatic Vertical Scaling:All,One,Ten,Full,Same", "F"},
        {"Automatic Vertical Scaling:All,One,Ten,Full,Same=x",
         "Automatic Vertical Scaling:All,One,Ten,Full,Same", "x"},
        {"Cal. pos. (1..25)=99", "Cal. pos. (1..25)", "99"},  // out of range, kept
        {"Cal. pos. (1..25)=-3", "Cal. pos. (1..25)", "-3"},
        {"Frame length (samples)=2048.0", "Frame length (samples)", "2048"},
        {"Frame length (samples)=abc", "Frame length (samples)", "0"},
        {"# of 256pt/blocks to export=8", "# of 256pt/blocks to export", "8"},
        {"Filtering (Hz)=1.5e1", "Filtering (Hz)", "15"},
        {"Filtering (Hz)=20000", "Filtering (Hz)", "20000"},
        {"PSC decay complete (pA) =0.25", "PSC decay complete (pA) ", "0.25"},
        {"Frames=  3..7  ", "Frames", "3..7"},
        {"Frames=", "Frames", ""},
    };
    test::TempDir dir;
    const std::string path = dir.file("one.mvl");
    for (const auto& c : cases) {
        test::writeFileBytes(path, std::string("[Parameters]\r\n") + c.line + "\r\n");
        Params p;
        Params untouched;
        // The count is that of the table's rows, although the file holds a single key.
        ASSERT_EQ(readParamSection("Parameters", p.dialog, path), kParamRows);
        auto got = p.texts();
        auto want = untouched.texts();
        const int r = p.row(c.label);
        ASSERT_GE(r, 0) << c.label;
        EXPECT_EQ(formatValue(p.table[r]), c.expected) << c.line;
        // Blanking the tested row on both sides leaves the other rows to compare, which shows that
        // the line reached no row but its own.
        got[r] = want[r] = "";
        EXPECT_EQ(got, want) << c.line << ": another row changed";
    }
}

TEST(ParamFiles, MissingUnknownAndForeignKeysChangeNothing) {
    test::TempDir dir;
    const std::string path = dir.file("other.mvl");
    // Axes is 0 by default, so picking up any of these lines by mistake would show as 1. They
    // stand in a section before, in a section after and in a comment; "Axis" is close to a label
    // but is none, and "Frames" lacks its "=".
    test::writeFileBytes(path,
                         "[General]\r\nAxes=1\r\n[Parameters]\r\nNo such row=5\r\nAxis=1\r\n"
                         "Frames\r\n;Axes=1\r\n[Later]\r\nAxes=1\r\n");
    Params p;
    Params untouched;
    EXPECT_EQ(readParamSection("Parameters", p.dialog, path), kParamRows);
    EXPECT_EQ(p.texts(), untouched.texts());

    std::string error;
    // A file that cannot be opened gives 0 and an error naming it, and the record stays as it was.
    EXPECT_EQ(readParamSection("Parameters", p.dialog, dir.file("absent.mvl"), &error), 0);
    EXPECT_NE(error.find("absent.mvl"), std::string::npos);
    EXPECT_EQ(p.texts(), untouched.texts());
}

TEST(ParamFiles, WriteKeepsTheRestOfTheFileByteForByte) {
    test::TempDir dir;
    const std::string path = dir.file("MORVELAN.ini");
    // Line endings are mixed and one value ends in blanks, so a writer that normalised either
    // would fail the byte comparison.
    const std::string head =
        "; MORVELAN settings\n"
        "[General]\r\n"
        "Font=Arial\r\n"
        "Custom=kept  \r\n"
        "\r\n";
    // The header and the AXES key differ in case from what the writer uses. They must still be
    // recognised, or a second section or a second Axes line would appear.
    const std::string section =
        "[parameters]\r\n"
        "; my favourite trigger\r\n"
        "Removed row=3\r\n"
        "AXES=1\n"
        "Unknown (old)=x\n";
    // The tail starts with the blank line that separates the sections, so added rows have to go in
    // front of it. Its last line has no line ending and must not gain one.
    const std::string tail =
        "\r\n"
        "[Notes]\n"
        "Frames=not a parameter\n"
        "; end";
    test::writeFileBytes(path, head + section + tail);
    Params p;
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, path), kParamRows);
    const std::string after = test::readFileBytes(path);

    ASSERT_EQ(after.substr(0, head.size()), head);
    // Without this check the subtraction below could wrap round, since sizes are unsigned.
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
    std::string body = after.substr(head.size(), after.size() - head.size() - tail.size());
    // AXES is replaced where it stands, taking the label's spelling and a CR LF ending. The
    // header, the comment and the unknown keys keep their bytes, including the lone LF after
    // "Unknown (old)=x".
    std::string expected =
        "[parameters]\r\n"
        "; my favourite trigger\r\n"
        "Removed row=3\r\n"
        "Axes=0\r\n"
        "Unknown (old)=x\n";
    // Rows the section did not have follow in table order. Axes is skipped because it already has
    // its line above.
    for (const auto& text : p.texts()) {
        if (text != "Axes=0") expected += text + "\r\n";
    }
    EXPECT_EQ(body, expected);
}

TEST(ParamFiles, WriteFailureIsReported) {
    test::TempDir dir;
    Params p;
    std::string error;
    // The folder "missing" does not exist and the writer does not create it.
    EXPECT_EQ(writeParamSection("Parameters", p.dialog, dir.file("missing/x.mvl"), &error), 0);
    EXPECT_NE(error.find("missing/x.mvl"), std::string::npos) << error;
    error.clear();
    // Here the path is a directory, which cannot be written as a file.
    EXPECT_EQ(writeParamSection("Parameters", p.dialog, dir.path.string(), &error), 0);
    EXPECT_FALSE(error.empty());
}

// A small table of our own: a text row with a large buffer and an on/off row.
struct SmallTable {
    // As in Params, the rows point at these members, so the object must not be copied or moved.
    // The last number of a text row is the size of its buffer.
    char longText[1000] = {};
    char shortText[8] = {};
    int32_t onOff = 0;
    ParamEntry rows[3];
    PageLayout pages;
    DialogSpec dialog;
    SmallTable() {
        test::RecordingHost host;
        rows[0] = {longText, nullptr, PT_TEXT, "Long", 0, 0, sizeof longText};
        rows[1] = {shortText, nullptr, PT_TEXT, "Short", 0, 0, sizeof shortText};
        rows[2] = {&onOff, nullptr, PT_ONOFF, "Status upon completion?", 0, 0, 0};
        // With no page end among the rows, this makes one page of three. The dialog is given no
        // separate row count; the page sizes supply it, so they must be filled before the dialog
        // is used.
        splitPages(rows, 3, pages, host);
        dialog.table = rows;
        dialog.pages = &pages;
    }
};

TEST(ParamFiles, LongTextsAreCutAndOnOffReadsAsAFlag) {
    test::TempDir dir;
    const std::string path = dir.file("small.ini");
    SmallTable t;
    // The buffer starts zeroed, so the byte after the 900 letters ends the string.
    std::memset(t.longText, 'a', 900);
    ASSERT_EQ(writeParamSection("S", t.dialog, path), 3);
    const auto text = iniValue(parseIni(test::readFileBytes(path)), "S", "Long");
    ASSERT_TRUE(text);
    // The written value is 798 characters long: 795 of the text and three dots that mark the cut.
    EXPECT_EQ(*text, std::string(795, 'a') + "...");

    // Reading takes at most 799 characters, then what fits the variable.
    const std::string longValue(900, 'b');
    for (const auto& [value, onOff] : std::vector<std::pair<std::string, int>>{
             {"5", 1}, {"0", 0}, {"-1", 1}, {"abc", 0}, {"1", 1}}) {
        test::writeFileBytes(path, "[S]\nLong=" + longValue + "\nShort=" + longValue +
                                       "\nStatus upon completion?=" + value + "\n");
        SmallTable r;
        // 7 is neither of the two results, so a read that stored nothing would be noticed. Any
        // nonzero number is stored as 1, as 5 and -1 show.
        r.onOff = 7;
        readParamSection("S", r.dialog, path);
        EXPECT_EQ(std::string(r.longText), std::string(799, 'b'));
        // The 8-byte buffer takes 7 characters and the terminating zero.
        EXPECT_EQ(std::string(r.shortText), std::string(7, 'b'));
        EXPECT_EQ(r.onOff, onOff) << value;
    }
}

TEST(ParamFiles, LineBreaksInAFrameListStayOnItsLine) {
    test::TempDir dir;
    const std::string path = dir.file("evil.mvl");
    Params p;
    // Written unchanged, this text would end its line and add a [General] section with a key of
    // its own.
    std::strcpy(p.record.frameList, "1..3\r\n[General]\r\nAxes=1");
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, path), kParamRows);
    const IniFile ini = parseIni(test::readFileBytes(path));
    // CR and LF are each replaced by a blank, hence two blanks for each break.
    EXPECT_EQ(iniValue(ini, "Parameters", "Frames"), "1..3  [General]  Axes=1");
    EXPECT_EQ(iniValue(ini, "Parameters", "Axes"), "0");
    EXPECT_EQ(iniValue(ini, "General", "Axes"), std::nullopt);
}

// The detector settings travel in their own section: written once they differ from the
// defaults, read back, settable by label, and absent from a file of the defaults.
TEST(ParamFiles, DetectorSettingsHaveTheirOwnSection) {
    test::TempDir dir;
    Params p;
    const std::string plain = dir.file("plain.mvl");
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, plain), kParamRows);
    IniFile ini;
    ASSERT_EQ(readIniFile(plain, ini), IniLoad::read);
    EXPECT_FALSE(iniValue(ini, "Deconvolution", "Template rise tau (ms)"));

    EXPECT_EQ(setParamByLabel(
                  p.dialog,
                  "Detector:Derivative,Template deconvolution,Both,Template fit,All three", "B"),
              1);
    // The label is given in lower case on purpose: the lookup ignores case, while the file below
    // has the label's own spelling.
    EXPECT_EQ(setParamByLabel(p.dialog, "template decay tau (ms)", "7.25"), 1);
    EXPECT_EQ(setParamByLabel(p.dialog, "Whiten from quiet stretches?", "1"), 1);
    const std::string changed = dir.file("changed.mvl");
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, changed), kParamRows);
    ASSERT_EQ(readIniFile(changed, ini), IniLoad::read);
    // An absent key becomes an empty text, so it fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(iniValue(ini, "Deconvolution", "Template decay tau (ms)").value_or(""), "7.25");
    EXPECT_EQ(iniValue(ini, "Parameters", "Template decay tau (ms)"), std::nullopt);

    Params q;
    // Only "Parameters" is named, yet the detector's section is read by the same call.
    ASSERT_EQ(readParamSection("Parameters", q.dialog, changed), kParamRows);
    EXPECT_EQ(q.record.detector.method, kDetectBoth);
    EXPECT_FLOAT_EQ(q.record.detector.decayTauMs, 7.25f);
    EXPECT_EQ(q.record.detector.whitening, 'Y');
    EXPECT_EQ(q.texts(), p.texts());  // [Parameters] read the same

    // Back to the defaults: the file that has the section keeps it, with the defaults.
    p.record.detector = DetectorSettings{};
    // If the section were left out here, as it is for plain.mvl, the old B and 7.25 would stay in
    // the file and return at the next read.
    ASSERT_EQ(writeParamSection("Parameters", p.dialog, changed), kParamRows);
    ASSERT_EQ(readIniFile(changed, ini), IniLoad::read);
    EXPECT_EQ(iniValue(ini, "Deconvolution",
                       "Detector:Derivative,Template deconvolution,Both,Template fit,All three")
                  .value_or(""),
              "D");
    // This lookup covers the detector's rows as well as the main table.
    EXPECT_EQ(anyRowByLabel(p.dialog, "Deconvolution threshold (SD)").has_value(), true);
    EXPECT_EQ(anyRowByLabel(p.dialog, "No such row").has_value(), false);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. A threshold of 5 is what the record keeps when the lines have no row for it.
struct MethodRowCase {
    const char* name;
    const char* lines;  // the [Deconvolution] section's rows
    char method;
    float fitThresholdSd;
};

class DetectorMethodRow : public ::testing::TestWithParam<MethodRowCase> {};

// The method row is read under its label of today and under the one of files written when
// there were three methods; the fit's threshold has a row of its own.
TEST_P(DetectorMethodRow, ReadsFromFilesOfEitherLabel) {
    const MethodRowCase c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("detector.mvl");
    test::writeFileBytes(path, std::string("[Parameters]\r\n[Deconvolution]\r\n") + c.lines);
    Params p;
    ASSERT_EQ(readParamSection("Parameters", p.dialog, path), kParamRows);
    EXPECT_EQ(p.record.detector.method, c.method);
    EXPECT_FLOAT_EQ(p.record.detector.fitThresholdSd, c.fitThresholdSd);
}

// When both labels are present the one of today decides, although it stands second here: A is
// taken and B is not. A letter that is no choice, such as Q, gives the derivative method.
INSTANTIATE_TEST_SUITE_P(
    Labels, DetectorMethodRow,
    ::testing::Values(
        MethodRowCase{"before", "Detector:Derivative,Template deconvolution,Both=B\r\n",
                      kDetectBoth, 5.0f},
        MethodRowCase{"today_fit",
                      "Detector:Derivative,Template deconvolution,Both,Template fit,All "
                      "three=F\r\nTemplate fit threshold (SD)=4.25\r\n",
                      kDetectTemplateFit, 4.25f},
        MethodRowCase{
            "today_wins",
            "Detector:Derivative,Template deconvolution,Both=B\r\n"
            "Detector:Derivative,Template deconvolution,Both,Template fit,All three=A\r\n",
            kDetectAll, 5.0f},
        MethodRowCase{
            "unknown_letter",
            "Detector:Derivative,Template deconvolution,Both,Template fit,All three=Q\r\n",
            kDetectDerivative, 5.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv

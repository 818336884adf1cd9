// Axon text files: what is read from a good one, and the reason given for each bad one.
#include "recording/atf_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "recording/abf_errors.h"
#include "recording/recording.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

// An export as Clampfit writes it: two sweeps of one signal (in nA), times in seconds.
constexpr const char* kEpisodic =
    "ATF\t1.0\n"
    "3\t3\n"
    "\"AcquisitionMode=Episodic Stimulation\"\n"
    "\"Comment=\"\n"
    "\"Signals=\"\t\"IN 0\"\t\"IN 0\"\n"
    "\"Time (s)\"\t\"Trace #1 (nA)\"\t\"Trace #2 (nA)\"\n"
    "0\t0.5\t-1.25\r\n"
    "0.00005\t0.25\t-1.5\r\n"
    "0.0001\t0.125\t1e-3\r\n";

TEST(ParseAtf, ReadsEachTraceAsASweepInPicoamperes) {
    AtfTable t;
    std::string reason;
    ASSERT_TRUE(parseAtf(kEpisodic, t, reason)) << reason;
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.sweeps, 2);
    EXPECT_DOUBLE_EQ(t.intervalUs, 50.0);
    EXPECT_EQ(t.unit, "nA");
    EXPECT_EQ(t.samples, (std::vector<float>{500.0f, 250.0f, 125.0f, -1250.0f, -1500.0f, 1.0f}));
    EXPECT_EQ(t.analysed, "Trace #1 (nA) .. Trace #2 (nA)");
}

// With a second signal in the export, only the first signal's columns are sweeps; a gap-free
// export without "Signals=" analyses its second column alone; times may be in ms.
TEST(ParseAtf, TakesTheFirstSignalsColumnsOnly) {
    const struct {
        const char* text;
        int64_t sweeps;
        double intervalUs;
        std::vector<float> samples;
    } cases[] = {
        {"ATF\t1.0\n1\t5\n\"Signals=\"\t\"IN 0\"\t\"IN 1\"\t\"IN 0\"\t\"IN 1\"\n"
         "\"Time (ms)\"\t\"Trace #1 (pA)\"\t\"Trace #1 (mV)\"\t\"Trace #2 (pA)\"\t\"Trace #2 "
         "(mV)\"\n"
         "0\t1\t-60\t3\t-60\n0.1\t2\t-60\t4\t-60\n",
         2,
         100.0,
         {1, 2, 3, 4}},
        {"ATF 1.0\n0,3\n\"Time (s)\",\"IN 0 (pA)\",\"IN 1 (mV)\"\n0,7.5,1\n0.001,-7.5,1\n",
         1,
         1000.0,
         {7.5f, -7.5f}},
    };
    for (const auto& c : cases) {
        AtfTable t;
        std::string reason;
        ASSERT_TRUE(parseAtf(c.text, t, reason)) << reason;
        EXPECT_EQ(t.sweeps, c.sweeps);
        EXPECT_NEAR(t.intervalUs, c.intervalUs, 1e-9);
        EXPECT_EQ(t.samples, c.samples);
    }
}

// Numbers are read with a decimal point whatever the locale of the program.
TEST(ParseAtf, ReadsTheSameUnderACommaLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    AtfTable t;
    std::string reason;
    const bool ok = parseAtf(kEpisodic, t, reason);
    std::setlocale(LC_NUMERIC, before.c_str());
    ASSERT_TRUE(ok) << reason;
    EXPECT_EQ(t.samples[1], 250.0f);
}

struct BadAtf {
    const char* name;
    std::string text;
    std::string reason;  // the start of the reason given
};

class BadAtfFile : public testing::TestWithParam<BadAtf> {};

// Each bad file is refused with its reason, both by the parser and when a recording is opened,
// whose message names the file.
TEST_P(BadAtfFile, IsRefusedWithItsReason) {
    const BadAtf& c = GetParam();
    AtfTable t;
    std::string reason;
    EXPECT_FALSE(parseAtf(c.text, t, reason));
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << reason;

    test::TempDir dir;
    const std::string path = dir.file("cell.atf");
    test::writeFileBytes(path, c.text);
    RecordingOpenError error;
    EXPECT_FALSE(Recording::open(path, error));
    if (c.text.substr(0, 3) == "ATF") {
        EXPECT_EQ(error.error, kAbfErrAtf);
        EXPECT_EQ(error.reason, reason);
    }
}

const std::string kHead = "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0 (pA)\"\n";

INSTANTIATE_TEST_SUITE_P(
    Table, BadAtfFile,
    testing::Values(
        BadAtf{"Empty", "", "is empty"},
        BadAtf{"NoHeaderCounts", "ATF\t1.0\n", "ends after its first line"},
        BadAtf{"OtherVersion", "ATF\t3.0\n0\t2\n", "is an Axon text file of version \"3.0\""},
        BadAtf{"MissingColumn", "ATF\t1.0\n0\t3\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\t2\n",
               "has 2 column titles but announces 3 columns (a column is missing)"},
        BadAtf{"RaggedRow", kHead + "0\t1\n0.1\n", "has 1 values on line 5 where it has 2"},
        BadAtf{"EmptyValue", kHead + "0\t1\n0.1\t\t\n",
               "has an empty value on line 5 (ragged rows)"},
        BadAtf{"DecimalComma", kHead + "0\t1,5\n", "writes a decimal comma on line 4 (\"1,5\")"},
        BadAtf{"NotANumber", kHead + "0\tabc\n", "has a value that is not a number on line 4"},
        BadAtf{"NoRows", kHead, "holds no samples"},
        BadAtf{"OneRow", kHead + "0\t1\n", "holds one row only"},
        BadAtf{"NoTimeColumn", "ATF\t1.0\n0\t2\n\"IN 0 (pA)\"\t\"IN 1 (pA)\"\n0\t1\n",
               "has no time column"},
        BadAtf{"Voltage", "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0 (mV)\"\n0\t1\n0.1\t2\n",
               "holds a voltage (\"IN 0 (mV)\"): a current-clamp recording"},
        BadAtf{"NoUnit", "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0\"\n0\t1\n0.1\t2\n",
               "names no current unit"},
        BadAtf{"UnevenTimes", kHead + "0\t1\n0.1\t2\n0.3\t3\n", "has times that are not evenly"},
        BadAtf{"TimesBackwards", kHead + "0.1\t1\n0\t2\n", "has times that do not increase"},
        BadAtf{"HeaderRecordsMissing", "ATF\t1.0\n4\t2\n\"Comment=\"\n",
               "ends inside its 4 header records"},
        BadAtf{"OneColumn", "ATF\t1.0\n0\t1\n\"Time (s)\"\n0\n", "has 1 column(s)"}),
    [](const testing::TestParamInfo<BadAtf>& info) { return std::string(info.param.name); });

// An ATF file opens as a recording by its content, whatever its name: one channel in pA, its
// sweeps as episodes, samples read as the text gives them.
TEST(AtfRecording, OpensByContentAndReadsTheSamples) {
    test::TempDir dir;
    const std::string path = dir.file("export.txt");
    test::writeFileBytes(path, kEpisodic);
    RecordingOpenError error;
    std::optional<Recording> r = Recording::open(path, error);
    ASSERT_TRUE(r) << error.reason;
    EXPECT_EQ(r->format().name, "ATF 1.0");
    EXPECT_TRUE(r->episodic());
    EXPECT_EQ(r->sweepCount(), 2);
    EXPECT_EQ(r->sweepSamples(), 3);
    EXPECT_EQ(r->sampleCount(), 6);
    EXPECT_FLOAT_EQ(r->sampleIntervalMs(), 0.05f);
    EXPECT_TRUE(r->realSamples());
    EXPECT_STREQ(r->units().text[0], "pA");
    std::vector<unsigned char> buffer;
    std::vector<float> out(8);
    r->readWindow(-1, 8, out.data(), buffer);
    EXPECT_EQ(out, (std::vector<float>{500, 500, 250, 125, -1250, -1500, 1, 1}));
}

}  // namespace
}  // namespace mv

// Every result file of small synthetic recordings with known events, written by the console
// program and compared byte for byte with the files written down here. The byte-exact
// comparisons are regression guards: the texts were taken from the program's output, and guard
// the formats and the measurements against unintended change. What they are known to be right
// about by construction is checked separately (expectKnownEvents): the events were placed by
// the generator (tests/support/example_recordings.cpp), and the tables find each of them within
// 0.25 ms of its onset with an amplitude a few per cent below the generated one (the 500 Hz
// filter rounds the peaks).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "base/c_number.h"
#include "support/example_recordings.h"

namespace mv {
namespace {

using test::ConsoleDataTest;
using test::kTrigger;

// Seven inward events of -30, -25, -40, -20, -35, -30 and -25 pA at 3, 60, 150, 320.5, 555, 702
// and 965 ms of a one-second recording: one Type I event each, 13 columns.
const char* const kGapFreeTable =
    "cell01.PRN\r\n"
    "\"Event #\"\t\"Event type\"\t\"times (sec)\"\t\"interval (sec)\"\t\"10-90 rise time "
    "(ms)\"\t\"25%-width (ms)\"\t\"half-width (ms)\"\t\"90% width (ms)\"\t\"amplitude "
    "(pA)\"\t\"Cum. Prob.\"\t\"Charge(fC)\"\t\"wtdtau(ms)\"\t\"decay ratio\"\r\n"
    "1\t1\t3.1000e-3\t\t0.917\t2.89\t5.21\t14.5\t-29.5\t0.1429\t-214.7\t7.27\t0.359\r\n"
    "2\t1\t6.0150e-2\t0.05705\t0.891\t2.88\t5.18\t13.1\t-24.3\t0.2857\t-159.2\t6.56\t0.395\r\n"
    "3\t1\t    0.150\t0.0899\t0.898\t2.89\t5.16\t13.8\t-38.8\t0.4286\t-256.5\t6.62\t0.375\r\n"
    "4\t1\t    0.320\t0.1707\t0.9\t2.85\t5.15\t13.8\t-19.4\t0.5714\t-136.4\t7.02\t0.373\r\n"
    "5\t1\t    0.555\t0.2343\t0.903\t2.82\t5.16\t13.9\t-34\t0.7143\t-226.4\t6.65\t0.37\r\n"
    "6\t1\t    0.702\t0.1471\t0.897\t2.87\t5.11\t13.9\t-29.1\t0.8571\t-192.3\t6.6\t0.368\r\n"
    "7\t1\t    0.965\t0.263\t0.924\t2.84\t5.17\t13.5\t-24.3\t1\t-160.2\t6.59\t0.383\r\n";

// The marker 'S' over the third-last character of "cell01"; no line end after the last line.
const char* const kGapFreeSummaryFile =
    "celS01.PRN\r\n"
    "\t\tMean\tSD\tSE\tN\r\n"
    "All Events:\r\n"
    "\tAmplitude (pA)\t-28.5\t6.52\t2.47\t7\r\n"
    "\tRise time (ms)\t0.904\t0.0118\t0.00447\t7\r\n"
    "\tHalf Width (ms)\t5.16\t0.0321\t0.0121\t7\r\n"
    "\t90% Width (ms)\t13.8\t0.425\t0.161\t7\r\n"
    "Type 1 events only:\r\n"
    "\tAmplitude (pA)\t-28.5\t6.52\t2.47\t7\r\n"
    "\tRise time (ms)\t0.904\t0.0118\t0.00447\t7\r\n"
    "\tHalf Width (ms)\t5.16\t0.0321\t0.0121\t7\r\n"
    "\t90% Width (ms)\t13.8\t0.425\t0.161\t7\r\n"
    "Type 2 events only:\r\n"
    "Type 3 events only:";

const char* const kGapFreeSummaryText =
    "cell01.abf\n"
    "\n"
    "All Events:\n"
    "\tAmplitude (pA) -28.5 +/- 6.52 (sd), 2.47 (se), n = 7\n"
    "\tRise time (ms) 0.904 +/- 0.0118 (sd), 0.00447 (se), n = 7\n"
    "\tHalf Width (ms) 5.16 +/- 0.0321 (sd), 0.0121 (se), n = 7\n"
    "\t90% Width (ms) 13.8 +/- 0.425 (sd), 0.161 (se), n = 7\n"
    "\n"
    "Type 1 events only:\n"
    "\tAmplitude (pA) -28.5 +/- 6.52 (sd), 2.47 (se), n = 7\n"
    "\tRise time (ms) 0.904 +/- 0.0118 (sd), 0.00447 (se), n = 7\n"
    "\tHalf Width (ms) 5.16 +/- 0.0321 (sd), 0.0121 (se), n = 7\n"
    "\t90% Width (ms) 13.8 +/- 0.425 (sd), 0.161 (se), n = 7\n"
    "\n"
    "Type 2 events only:\n"
    "\n"
    "Type 3 events only:\n"
    "\n";

// The scan file's header block before its zero fill: 0.05 ms, 10 V / 32768 counts / 0.01 V/pA.
const char* const kScanHeader =
    "DT= 5.e-002     \\BC= 3.0518e-002 \\GC= 10.         \\IZC= 32768.      \\AD= 10.         "
    "\\PT= 10.         \\TL= 10.         \\TU=ms\\CU=pA\\NC= 1.          \\NRQ= 1.          "
    "\\NF= 7.          \\NBF= 0.          \\NBA= 1.          \\NBD= 4.          \\IFC= 9.          "
    "\\ID= \\";

// A scan record: its header's measurements as stored (32-bit reals) and the sample of the event,
// round(time / 0.05 ms), around which the 1024 raw samples lie (102 before it).
struct ScanRecord {
    const char* mark;
    int64_t eventSample;
    float seconds, rise, amplitude, charge, halfWidth, width90, width25;
};

const ScanRecord kGapFreeRecords[] = {
    // 62 - 102 < 0: the first 40 samples repeat the first sample of the data.
    {"SPONT   ", 62, 0.00310000009f, 0.916704953f, -29.5274086f, -214.691116f, 5.21020985f,
     14.5162468f, 2.88877034f},
    {"SPONT   ", 1203, 0.0601500012f, 0.890822113f, -24.2628117f, -159.171768f, 5.18256807f,
     13.1182528f, 2.88018084f},
    {"SPONT   ", 3001, 0.150049999f, 0.898369312f, -38.756752f, -256.539124f, 5.16440868f,
     13.769845f, 2.89228201f},
    {"SPONT   ", 6415, 0.320749998f, 0.900277972f, -19.4195423f, -136.351364f, 5.15409327f,
     13.8323517f, 2.8493197f},
    {"SPONT   ", 11101, 0.555050015f, 0.903089106f, -34.0496788f, -226.382599f, 5.15542889f,
     13.9208307f, 2.81666374f},
    {"SPONT   ", 14042, 0.702100039f, 0.897101939f, -29.1201229f, -192.264297f, 5.1051383f,
     13.8893995f, 2.87465549f},
    // 19303 - 102 + 1024 > 20000: the last 222 samples repeat the last sample of the data.
    {"SPONT   ", 19303, 0.965149999f, 0.924308538f, -24.3101921f, -160.201828f, 5.17410517f,
     13.5105982f, 2.84470057f},
};

float floatAt(const std::string& bytes, std::size_t offset) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) {
        bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + b]);
    }
    return std::bit_cast<float>(bits);
}

int16_t int16At(const std::string& bytes, std::size_t offset) {
    return static_cast<int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Checks a scan file against its header text and records; the samples come from the data
// section of `abf` (16-bit, one channel, after the 6144-byte header), with the edge fills.
void expectScanFile(const std::string& scan, const std::string& abf, const std::string& header,
                    const std::vector<ScanRecord>& records) {
    constexpr int kSamples = 1024, kBefore = 102;
    const std::size_t recordBytes = 512 + 2 * kSamples;
    ASSERT_EQ(scan.size(), 512 + records.size() * recordBytes);
    EXPECT_EQ(scan.substr(0, header.size()), header);
    EXPECT_EQ(scan.substr(header.size(), 512 - header.size()),
              std::string(512 - header.size(), '\0'));
    const int64_t dataSamples = static_cast<int64_t>(abf.size() - 6144) / 2;
    for (std::size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE("record " + std::to_string(r + 1));
        const ScanRecord& want = records[r];
        const std::size_t at = 512 + r * recordBytes;
        const std::string head = scan.substr(at, 512);
        EXPECT_EQ(head.substr(0, 8), want.mark);
        EXPECT_EQ(floatAt(head, 14), static_cast<float>(r + 1));
        EXPECT_EQ(floatAt(head, 18), want.seconds);
        EXPECT_EQ(floatAt(head, 22), want.rise);
        EXPECT_EQ(floatAt(head, 30), want.amplitude);
        EXPECT_EQ(floatAt(head, 34), want.charge) << std::setprecision(9) << floatAt(head, 34);
        EXPECT_EQ(floatAt(head, 118), want.halfWidth);
        EXPECT_EQ(floatAt(head, 122), want.width90);
        EXPECT_EQ(floatAt(head, 126), want.width25);
        for (int i = 8; i < 512; ++i) {
            const bool field = (i >= 14 && i < 26) || (i >= 30 && i < 38) || (i >= 118 && i < 130);
            if (!field) {
                EXPECT_EQ(head[i], '\0') << "byte " << i;
            }
        }
        EXPECT_EQ(want.eventSample,
                  static_cast<int64_t>(static_cast<double>(want.seconds) * 1000.0 / 0.05f + 0.5));
        for (int j = 0; j < kSamples; ++j) {
            const int64_t k =
                std::clamp<int64_t>(want.eventSample - kBefore + j, 0, dataSamples - 1);
            ASSERT_EQ(int16At(scan, at + 512 + 2 * j), int16At(abf, 6144 + 2 * k))
                << "sample " << j;
        }
    }
}

// The event table `table` lists exactly the generator's events of `trace`, in order: times
// within 0.25 ms of the onsets (and the rounding of the written time), amplitudes of the same sign
// within 10 % of the generated ones.
void expectKnownEvents(const std::string& table, const SyntheticTrace& trace) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) continue;  // the path and the header line
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), trace.events.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1));
        const SyntheticEvent& known = trace.events[i];
        ASSERT_GE(rows[i].size(), 9u);
        const double timeMs = readDouble(rows[i][2].c_str()) * 1000.0;
        const double amplitude = readDouble(rows[i][8].c_str());
        // Plus half the last digit the table writes ("0.320" is 320 +- 0.5 ms).
        const std::string& time = rows[i][2];
        const auto point = time.find('.');
        const bool exponent = time.find('e') != std::string::npos;
        const double shownMs =
            exponent || point == std::string::npos
                ? 0.0
                : 0.5 * std::pow(10.0, 3.0 - static_cast<double>(time.size() - point - 1));
        EXPECT_NEAR(timeMs, known.onsetMs, 0.25 + shownMs);
        EXPECT_NEAR(amplitude, known.amplitudePa, 0.1 * std::fabs(known.amplitudePa));
    }
}

// Each case runs with one thread and with two: the files must be the same bit for bit.
struct GoldenResults : ConsoleDataTest, ::testing::WithParamInterface<int> {
    std::string read(const std::string& name) { return test::readFileBytes(data + "/" + name); }
    test::ProgramRun morvelan(const std::string& args, const std::string& workingDir = "") {
        return ConsoleDataTest::morvelan("--threads " + std::to_string(GetParam()) + " " + args,
                                         workingDir);
    }
};

TEST_P(GoldenResults, GapFreeRecording) {
    ASSERT_TRUE(test::writeExample(data + "/cell01.abf", test::gapFreeExample()));
    // Started in the data directory with a relative name, as a shell user does.
    const test::ProgramRun run = morvelan(kTrigger + " cell01.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectKnownEvents(read("CELL01.PRN"), test::gapFreeExample());
    EXPECT_EQ(read("CELL01.PRN"), kGapFreeTable);
    EXPECT_EQ(read("CELS01.PRN"), kGapFreeSummaryFile);
    EXPECT_EQ(run.out, kGapFreeSummaryText);
    EXPECT_EQ(run.err,
              "cell01.abf: Autoscaling\n"
              "cell01.abf: Detecting\n"
              "cell01.abf: Exporting Ascii File\n"
              "cell01.abf: Exporting Scan File\n"
              "cell01.abf: done\n");
    expectScanFile(read("cell01d.sca"), read("cell01.abf"), kScanHeader,
                   {std::begin(kGapFreeRecords), std::end(kGapFreeRecords)});
    // No episode summary or rasters for a gap-free recording: the table, summary, scan file and
    // parameter copy beside the recording.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data),
                            std::filesystem::directory_iterator()),
              5);
}

// The path line names the table as the data file was named: here by its full path.
TEST_P(GoldenResults, PathLineFollowsTheDataFileName) {
    ASSERT_TRUE(test::writeExample(data + "/cell01.abf", test::gapFreeExample()));
    const test::ProgramRun run = morvelan("--quiet " + kTrigger + " '" + data + "/cell01.abf'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string table = read("CELL01.PRN");
    const std::string expected = kGapFreeTable;
    EXPECT_EQ(table, data + "/" + expected);
    EXPECT_EQ(read("CELS01.PRN"), data + "/" + kGapFreeSummaryFile);
}

TEST_P(GoldenResults, RecordingWithoutEvents) {
    ASSERT_TRUE(test::writeExample(data + "/quiet.abf", test::quietExample()));
    const test::ProgramRun run = morvelan(kTrigger + " quiet.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The path line and the header line only.
    EXPECT_EQ(read("QUIET.PRN"),
              "quiet.PRN\r\n"
              "\"Event #\"\t\"Event type\"\t\"times (sec)\"\t\"interval (sec)\"\t\"10-90 rise "
              "time (ms)\"\t\"25%-width (ms)\"\t\"half-width (ms)\"\t\"90% width "
              "(ms)\"\t\"amplitude (pA)\"\t\"Cum. Prob.\"\t\"Charge(fC)\"\t\"wtdtau(ms)\"\t\"decay "
              "ratio\"\r\n");
    EXPECT_EQ(read("QUSET.PRN"),
              "quSet.PRN\r\n"
              "\t\tMean\tSD\tSE\tN\r\n"
              "All Events:\r\n"
              "Type 1 events only:\r\n"
              "Type 2 events only:\r\n"
              "Type 3 events only:");
    EXPECT_EQ(run.out,
              "quiet.abf\n\nAll Events:\n\nType 1 events only:\n\nType 2 events only:\n\nType 3 "
              "events only:\n\n");
    std::string header = kScanHeader;
    header.replace(header.find("NF= 7."), 6, "NF= 0.");
    expectScanFile(read("quietd.sca"), read("quiet.abf"), header, {});
}

// Ten events in three sweeps of 200 ms; trigger delay 50 ms, duration 100 ms, period to ignore
// 10 ms: Pre 10-50 ms, triggered 50-150 ms, Post 150-200 ms. The event 5 ms into sweep 2 lies
// in the ignored period: epoch 5 in the table, in no raster and no count.
const char* const kEpisodicTable =
    "sweeps.PRN\r\n"
    "\"Event #\"\t\"Event type\"\t\"times (sec)\"\t\"interval (sec)\"\t\"10-90 rise time "
    "(ms)\"\t\"25%-width (ms)\"\t\"half-width (ms)\"\t\"90% width (ms)\"\t\"amplitude "
    "(pA)\"\t\"Cum. Prob.\"\t\"Charge(fC)\"\t\"wtdtau(ms)\"\t\"decay ratio\"\t\"Epidosde "
    "#\"\t\"Epoch #\"\t\"Event time (ms)\"\r\n"
    "1\t1\t3.0100e-2\t\t0.901\t2.87\t5.09\t13.7\t-29.1\t0.1\t-194\t6.66\t0.37\t1\t1\t30.1\r\n"
    "2\t1\t8.0100e-2\t0.05\t0.9\t2.87\t5.1\t13.7\t-29.2\t0.2\t-192.8\t6.61\t0.373\t1\t2\t80.1\r\n"
    "3\t1\t    0.120\t0.04\t0.893\t2.85\t5.19\t13.3\t-29\t0.3\t-185.7\t6.41\t0.389\t1\t2\t120.1\r\n"
    "4\t1\t    0.205\t0.085\t0.892\t2.89\t5.15\t13.7\t-29\t0.4\t-195.2\t6.74\t0.375\t2\t5\t5.1\r\n"
    "5\t1\t    "
    "0.250\t0.045\t0.911\t2.8\t5.15\t13.4\t-29.1\t0.5\t-185.1\t6.36\t0.385\t2\t2\t50.1\r\n"
    "6\t1\t    0.330\t0.08\t0.884\t2.9\t5.14\t13.8\t-29\t0.6\t-193.6\t6.68\t0.371\t2\t2\t130.1\r\n"
    "7\t1\t    0.380\t0.05\t0.892\t2.92\t5.14\t13.7\t-29\t0.7\t-191.5\t6.61\t0.376\t2\t3\t180.1\r\n"
    "8\t1\t    "
    "0.460\t0.08\t0.899\t2.84\t5.11\t13.4\t-29.1\t0.8\t-190.4\t6.54\t0.382\t3\t2\t60.1\r\n"
    "9\t1\t    "
    "0.520\t0.06\t0.895\t2.9\t5.07\t13.9\t-29.1\t0.9\t-193.3\t6.63\t0.366\t3\t2\t120.1\r\n"
    "10\t1\t    "
    "0.560\t0.04\t0.893\t2.9\t5.23\t13.6\t-29.1\t1\t-190.8\t6.56\t0.385\t3\t3\t160.1\r\n";

// Per sweep: counts 1/2/0, 0/2/1, 0/2/1; rates 1000/40, 1000/100 and 1000/50 per second.
const char* const kEpisodeSummary =
    "sweZps.PRN\r\n"
    "\tEvents\t\t\tFreq (Hz)\t\t\tMean PSC (pA)\t\t\tBaseline(pA)\t\t\tMean current "
    "(pA)\t\t\tNet Current (pA)\t\t\tCharge(pC)\t\t\tCumulative Amp. (pA)\t\t\tPSC charge "
    "(pC)[est.tauD,w=40.0ms]\t\t\tmean psc I (pA)\t\t\tmean rise time (ms)\t\t\tmean halfwidth "
    "(ms)\t\t\tnet psc I/Q (pA/pC) or mean direct response\t\t\tfirst triggered event rise "
    "time, latency or amplitude (ms, pA)\t\t\r\n"
    "Episode\tPre (10 to 50; 40 ms)\ttriggered (50 to 150; 100 ms)\tPost (150 to 200; 50 "
    "ms)\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost"
    "\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre"
    "\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttriggered\tPost\tPre\ttr"
    "iggered\tPost\r\n"
    "1\t1\t2\t0\t25\t20\t0\t-29.13\t-29.08\t0\t-0.2015\t-0.2609\t0\t-4.944\t-4.113\t-0.2035\t-4."
    "742\t-3.852\t0.05733\t-0.1897\t-0.3852\t0.002867\t-29.13\t-58.16\t0\t-1.165\t-2.327\t0\t-29."
    "13\t-23.27\t0\t0.9011\t0.8963\t0\t5.089\t5.146\t0\t-8.699\t-0.8699\t0.2015\t0.8995\t30.1\t-"
    "29.18\r\n"
    "2\t0\t2\t1\t0\t20\t20\t0\t-29.03\t-28.98\t0\t-0.08415\t-0.07896\t-2.095\t-3.858\t-3.92\t-2."
    "016\t-3.774\t-3.841\t-0.08063\t-0.3774\t-0.1921\t0\t-58.06\t-28.98\t0\t-2.323\t-1.159\t0\t-"
    "23.23\t-23.18\t0\t0.8976\t0.8923\t0\t5.145\t5.135\t-11.63\t-1.163\t0\t0.9109\t0.1\t-29.1\r\n"
    "3\t0\t2\t1\t0\t20\t20\t0\t-29.12\t-29.06\t0\t0.7872\t0.7872\t0.8357\t-3.054\t-3.053\t0."
    "04845\t-3.841\t-3.84\t0.001938\t-0.3841\t-0.192\t0\t-58.25\t-29.06\t0\t-2.33\t-1.162\t0\t-"
    "23.3\t-23.25\t0\t0.8974\t0.8926\t0\t5.094\t5.234\t-11.67\t-1.167\t0\t0.8995\t10.1\t-29.1\r\n";

TEST_P(GoldenResults, EpisodicRecordingWithEpisodeSummaryAndRasters) {
    ASSERT_TRUE(test::writeExample(data + "/sweeps.abf", test::episodicExample(),
                                   test::kEpisodicExampleSweep));
    const test::ProgramRun run = morvelan(
        "--quiet " + kTrigger +
            " --set 'Output Episode Summary?=1' --set 'Output raster file?=1'"
            " --set 'Output Rasters w/ Epis?=1' --set 'Trigger delay (ms)=50'"
            " --set 'Period to Ignore (ms)=10' --set 'Trigger duration (ms)=100' sweeps.abf",
        data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectKnownEvents(read("SWEEPS.PRN"), test::episodicExample());
    EXPECT_EQ(read("SWEEPS.PRN"), kEpisodicTable);
    EXPECT_EQ(read("SWEZPS.PRN"), kEpisodeSummary);
    EXPECT_EQ(read("SWEWPS.PRN"),
              "sweWps.PRN\r\n"
              "1\t30.1\t80.1\t120.1\r\n"
              "2\t50.1\t130.1\t180.1\r\n"
              "3\t60.1\t120.1\t160.1\r\n");
    EXPECT_EQ(read("SWERPS.PRN"),
              "sweRps.PRN\r\n"
              "30.1\t80.1\t120.1\t\r\n"
              "1\t1\t1\t\r\n"
              "50.1\t130.1\t180.1\t\r\n"
              "2\t2\t2\t\r\n"
              "60.1\t120.1\t160.1\t\r\n"
              "3\t3\t3\t\r\n");
    // Without the episode summary the table is the same: the epochs are classified for it.
    const test::ProgramRun plain =
        morvelan("--quiet " + kTrigger +
                     " --set 'Trigger delay (ms)=50' --set 'Period to Ignore (ms)=10'"
                     " --set 'Trigger duration (ms)=100' sweeps.abf",
                 data);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(read("SWEEPS.PRN"), kEpisodicTable);
}

INSTANTIATE_TEST_SUITE_P(Threads, GoldenResults, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "thread";
                         });

}  // namespace
}  // namespace mv

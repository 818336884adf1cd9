// NWB 2 files: series written here with the HDF5 C library as the schema names them, read back
// through the recording object; each bad file refused with its reason, never a crash, and
// nothing printed by the library.
#include "recording/nwb_reader.h"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recording/abf_errors.h"
#include "recording/recording.h"
#include "support/nwb_files.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

using test::SeriesSpec;
using test::writeNwb;

// Sample i holds i * step - 100, so a misplaced read shows up as a wrong value. With step 1 the
// values fit int16_t up to n = 32868.
std::vector<int16_t> countsRamp(int n, int step = 1) {
    std::vector<int16_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<int16_t>(i * step - 100);
    return v;
}

// Reads the whole recording in one window, in user units; for an episodic recording the sweeps
// follow one another in analysis order.
std::vector<float> readAll(const Recording& r) {
    std::vector<float> out(static_cast<std::size_t>(r.sampleCount()));
    std::vector<unsigned char> buffer;
    r.readWindow(0, static_cast<int>(out.size()), out.data(), buffer);
    return out;
}

// Captures what is written to standard error while it lives.
struct StderrCapture {
    std::FILE* file = std::tmpfile();
    // Member initialisers run before the constructor body, so the real standard error is
    // duplicated here before dup2 replaces it.
    int saved = dup(2);
    StderrCapture() {
        std::fflush(stderr);
        // Redirects the descriptor rather than the stream, so output that a C library writes is
        // caught as well.
        dup2(fileno(file), 2);
    }
    // Ends the capture and returns its text. Call it exactly once: it restores descriptor 2 and
    // closes both the saved descriptor and the temporary file.
    std::string text() {
        // Flushed before descriptor 2 is restored, or text still buffered would go to the real
        // standard error instead of the file.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
        std::string s;
        // Descriptor 2 shared its file offset with this stream, so the position is at the end of
        // whatever was written.
        std::rewind(file);
        // c is an int so that a 0xFF byte stays distinct from EOF.
        for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
        std::fclose(file);
        return s;
    }
};

TEST(NwbRecording, Int16DataScaledByConversionToPicoamperes) {
    test::TempDir dir;
    const std::string path = dir.file("cell.nwb");
    SeriesSpec s;
    s.counts = countsRamp(1000);
    s.conversion = 0.5e-12;  // 0.5 pA per count
    // Also in amperes, so it adds 2 pA after scaling: count -100 becomes -100 * 0.5 + 2 = -48 pA.
    s.offset = 2e-12;
    s.chunk = 64;  // reads cross chunks
    ASSERT_TRUE(writeNwb(path, {s}));
    RecordingOpenError error;
    std::optional<Recording> r = Recording::open(path, error);
    ASSERT_TRUE(r) << error.reason;
    EXPECT_EQ(r->format().name, "NWB 2.6.0");
    EXPECT_EQ(r->format().analysed, "VoltageClampSeries");
    EXPECT_FALSE(r->episodic());
    EXPECT_FALSE(r->realSamples());
    EXPECT_EQ(r->sampleCount(), 1000);
    EXPECT_FLOAT_EQ(r->sampleIntervalMs(), 0.05f);
    EXPECT_FLOAT_EQ(r->adcScale(), 0.5f);
    const std::vector<float> v = readAll(*r);
    // 63 and 64 lie on either side of the first chunk boundary; 0 and 999 are the ends.
    for (int i : {0, 63, 64, 500, 999}) {
        EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)], (i - 100) * 0.5f + 2.0f) << i;
    }
    // The stored counts, as the scan file takes them.
    std::vector<int16_t> counts(3);
    std::vector<unsigned char> buffer;
    std::vector<float> values;
    // The window starts at 998 and runs one past the end: counts 998 - 100 = 898 and 899, then the
    // last sample repeated.
    r->readCountWindow(998, 3, counts.data(), buffer, values);
    EXPECT_EQ(counts, (std::vector<int16_t>{898, 899, 899}));
}

// Series of one electrode are sweeps, in sweep_number order; float data in amperes is read in
// pA; evenly spaced timestamps stand for a rate.
TEST(NwbRecording, SeriesAreSweepsInSweepNumberOrder) {
    test::TempDir dir;
    const std::string path = dir.file("sweeps.nwb");
    // The series numbered 1 is both first by name and first written, so only sweep_number can put
    // sweep_b in front.
    SeriesSpec a, b;
    a.name = "sweep_a";
    a.sweepNumber = 1;
    a.reals = {3e-12f, 4e-12f, 5e-12f};
    b.name = "sweep_b";
    b.sweepNumber = 0;
    b.reals = {-1e-12f, -2e-12f, -3e-12f};
    // A NaN rate leaves the series without a starting_time rate, so the interval has to come from
    // the timestamps.
    a.rate = b.rate = std::nan("");
    // In seconds: steps of 0.001 give the 1 ms interval expected below, and the start at 10 s does
    // not affect it.
    a.timestamps = b.timestamps = {10.0, 10.001, 10.002};
    ASSERT_TRUE(writeNwb(path, {a, b}));
    RecordingOpenError error;
    std::optional<Recording> r = Recording::open(path, error);
    ASSERT_TRUE(r) << error.reason;
    EXPECT_TRUE(r->episodic());
    EXPECT_EQ(r->sweepCount(), 2);
    EXPECT_EQ(r->sweepSamples(), 3);
    EXPECT_FLOAT_EQ(r->sampleIntervalMs(), 1.0f);
    EXPECT_TRUE(r->realSamples());
    const std::vector<float> v = readAll(*r);
    const std::vector<float> expected{-1, -2, -3, 3, 4, 5};
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], expected[k], 1e-5) << k;
    EXPECT_EQ(r->format().analysed, "sweep_b .. sweep_a (2 series)");

    // A named series is analysed alone.
    std::optional<Recording> one = Recording::open(path, error, {"sweep_a"});
    ASSERT_TRUE(one) << error.reason;
    // With one series chosen there are no sweeps to line up, so the recording counts as continuous
    // and starts at sweep_a's 3 pA.
    EXPECT_FALSE(one->episodic());
    EXPECT_NEAR(readAll(*one)[0], 3.0f, 1e-5);
    // This listing does not follow sweep_number: sweep_a comes first although it is the second
    // sweep.
    EXPECT_EQ(nwbVoltageClampSeries(path, error.reason),
              (std::vector<std::string>{"sweep_a", "sweep_b"}));
}

// One row of the table of refused files. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct BadNwb {
    const char* name;
    // A function rather than a list, so the series are built when the test runs and not while the
    // table is being set up.
    std::function<std::vector<SeriesSpec>()> series;
    bool withAcquisition;
    std::string series_choice;
    std::string reason;  // the start of the reason given
};

class BadNwbFile : public testing::TestWithParam<BadNwb> {};

TEST_P(BadNwbFile, IsRefusedWithItsReasonAndNothingPrinted) {
    const BadNwb& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("bad.nwb");
    ASSERT_TRUE(writeNwb(path, c.series(), c.withAcquisition));
    // Started after the file is written, so only output from opening it counts. HDF5 prints its
    // error stack to standard error by default, which the reader has to prevent.
    StderrCapture capture;
    RecordingOpenError error;
    // Reduced to a bool so that any Recording is destroyed within this statement, while the
    // capture is still running.
    const bool opened = Recording::open(path, error, {c.series_choice}).has_value();
    // Taken before the checks, so standard error is back in place when they report.
    const std::string printed = capture.text();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error.error, kAbfErrNwb);
    // Only the start is compared, so a row may leave out the tail of a long message; a reason
    // shorter than expected still fails.
    EXPECT_EQ(error.reason.substr(0, c.reason.size()), c.reason) << error.reason;
    EXPECT_EQ(printed, "");
}

// A series that should open as it stands, at 1 pA per count, so that each row using it can spoil
// one aspect and be refused for that alone.
SeriesSpec plain(const char* name = "VoltageClampSeries", int n = 100) {
    SeriesSpec s;
    s.name = name;
    s.counts = countsRamp(n);
    s.conversion = 1e-12;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadNwbFile,
    testing::Values(
        BadNwb{"NoAcquisition", [] { return std::vector<SeriesSpec>{}; }, false, "",
               "has no /acquisition group"},
        BadNwb{"NoVoltageClampSeries", [] { return std::vector<SeriesSpec>{}; }, true, "",
               "holds no VoltageClampSeries under /acquisition"},
        BadNwb{"CurrentClampOnly",
               [] {
                   // Both the type and the unit change here. The next row changes the unit alone
                   // and must be refused with a different reason, one that names the series and
                   // its volts.
                   SeriesSpec s = plain("cc");
                   s.type = "CurrentClampSeries";
                   s.unit = "volts";
                   return std::vector<SeriesSpec>{s};
               },
               true, "", "holds current-clamp series only (cc)"},
        BadNwb{"SeriesInVolts",
               [] {
                   SeriesSpec s = plain();
                   s.unit = "volts";
                   return std::vector<SeriesSpec>{s};
               },
               true, "", "has a series \"VoltageClampSeries\" in volts: a current-clamp recording"},
        BadNwb{"FilterTheLibraryLacks",
               [] {
                   SeriesSpec s = plain();
                   // HDF5 applies filters to chunked datasets only, so the filter needs a chunk
                   // size.
                   s.chunk = 16;
                   s.filter = 32000;  // LZF, not built into the library
                   return std::vector<SeriesSpec>{s};
               },
               true, "", "has a series \"VoltageClampSeries\" compressed with filter 32000"},
        BadNwb{"RateZero",
               [] {
                   SeriesSpec s = plain();
                   // The interval is the inverse of the rate, so zero would leave it undefined.
                   s.rate = 0.0;
                   return std::vector<SeriesSpec>{s};
               },
               true, "",
               "has a series \"VoltageClampSeries\" whose starting_time has no rate above 0"},
        BadNwb{"NoTime",
               [] {
                   SeriesSpec s = plain();
                   // No rate and no timestamps either, so nothing gives the sampling interval.
                   s.rate = std::nan("");
                   return std::vector<SeriesSpec>{s};
               },
               true, "", "has a series \"VoltageClampSeries\" with neither starting_time"},
        BadNwb{"UnevenTimestamps",
               [] {
                   SeriesSpec s = plain("VoltageClampSeries", 4);
                   s.rate = std::nan("");
                   // Four times for four samples, with steps of 1, 1 and 2.5 ms; no single rate
                   // describes them.
                   s.timestamps = {0.0, 0.001, 0.002, 0.0045};
                   return std::vector<SeriesSpec>{s};
               },
               true, "",
               "has a series \"VoltageClampSeries\" whose timestamps are not evenly spaced"},
        BadNwb{"MixedRates",
               [] {
                   SeriesSpec a = plain("a"), b = plain("b");
                   // Series a keeps the default rate. The two would become sweeps of one
                   // recording, which has a single sample interval.
                   b.rate = 10000.0;
                   return std::vector<SeriesSpec>{a, b};
               },
               true, "", "has series \"a\" and \"b\" at different rates"},
        BadNwb{"MixedLengths",
               [] {
                   // Sweeps share one length, so a difference of a single sample is enough for
                   // refusal.
                   return std::vector<SeriesSpec>{plain("a"), plain("b", 99)};
               },
               true, "", "has series \"a\" and \"b\" of different lengths (100, 99 samples)"},
        BadNwb{"UnknownSeries", [] { return std::vector<SeriesSpec>{plain("a")}; }, true, "x",
               "holds no series \"x\" under /acquisition (it holds: a)"},
        BadNwb{"NotACurrent",
               [] {
                   SeriesSpec s = plain();
                   // Neither volts nor amperes, so the reason quotes the unit instead of
                   // suggesting a current-clamp recording.
                   s.unit = "lumens";
                   return std::vector<SeriesSpec>{s};
               },
               true, "", "has a series \"VoltageClampSeries\" in \"lumens\", not a current"},
        BadNwb{"NoSamples", [] { return std::vector<SeriesSpec>{plain("a", 0)}; }, true, "",
               "has a series \"a\" without samples"}),
    [](const testing::TestParamInfo<BadNwb>& info) { return std::string(info.param.name); });

// A file that only starts as HDF5 is refused with a reason, not read as ABF.
TEST(NwbRecording, TruncatedHdf5IsRefused) {
    test::TempDir dir;
    const std::string path = dir.file("cut.nwb");
    ASSERT_TRUE(writeNwb(path, {plain()}));
    std::string bytes = test::readFileBytes(path);
    // The first 200 bytes keep the 8-byte HDF5 signature, so the file is still recognised as HDF5,
    // but the structures it needs are cut off.
    test::writeFileBytes(path, bytes.substr(0, 200));
    StderrCapture capture;
    RecordingOpenError error;
    EXPECT_FALSE(Recording::open(path, error));
    // Also restores standard error, so it has to follow the open.
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(error.error, kAbfErrNwb);
    // Compared in full, unlike the prefixes in the table.
    EXPECT_EQ(error.reason, "cannot be opened as an HDF5 file");
}

}  // namespace
}  // namespace mv

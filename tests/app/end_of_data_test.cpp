// Nothing past the end of the data: the last frame of a recording reaches past its last sample
// (look-ahead), and what lies there must neither make events nor enter the last event's charge.
// Each case compares a recording with the same recording continued past its end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "base/c_number.h"
#include "support/example_recordings.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

using test::ConsoleTest;

constexpr double kIntervalMs = 0.05;  // 20 kHz

// The rows of an event table, split into cells (the path and header lines left out).
std::vector<std::vector<std::string>> tableRows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n < 2 || line.empty()) continue;
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

double number(const std::string& cell) {
    return readDouble(cell.c_str());
}

// Event table columns.
constexpr int kTimeColumn = 2;
constexpr int kChargeColumn = 10;
constexpr int kTauColumn = 11;

struct EndOfData : ConsoleTest {
    // Writes `samples` as a gap-free (sweepSamples 0) or episodic recording and runs the console
    // on it with `args`; returns the bytes of the result file `resultName`.
    std::string run(const std::string& name, const std::vector<float>& samples, int sweepSamples,
                    const std::string& args, const std::string& resultName) {
        const std::string folder = dir.file(name);
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(writeSyntheticAbf(
            folder + "/cell.abf",
            singleChannelRecording(samples, static_cast<float>(kIntervalMs * 1000.0),
                                   sweepSamples)));
        const test::ProgramRun r = morvelan("--quiet " + args + " cell.abf", folder);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return test::readFileBytes(folder + "/" + resultName);
    }
};

// A holding current far from 0 on both sides, each with events in the direction of its
// trigger, the last 22 ms before the end of the data and inside the last frame.
struct HoldingCase {
    const char* name;
    float holdingPa;
    float eventPa;
    const char* trigger;
};

struct GapFreeEnd : EndOfData, ::testing::WithParamInterface<HoldingCase> {};

TEST_P(GapFreeEnd, NoEventPastTheDataAndTheLastChargeAsIfTheRecordingWentOn) {
    const HoldingCase& c = GetParam();
    SyntheticTrace trace;
    trace.sampleIntervalMs = kIntervalMs;
    trace.sampleCount = 20600;  // 1030 ms: ten frames of 2048 and 120 samples of look-ahead
    trace.holdingPa = c.holdingPa;
    trace.noiseSdPa = 0.5f;
    trace.seed = 11;
    for (double onset : {100.0, 400.0, 700.0, 1008.0}) {
        SyntheticEvent e;
        e.onsetMs = onset;
        e.amplitudePa = c.eventPa;
        trace.events.push_back(e);
    }
    const std::vector<float> samples = synthesizeTrace(trace);
    std::vector<float> continued = samples;
    continued.resize(samples.size() + 20000, c.holdingPa);  // one second more, flat

    const std::string args = std::string("--set '") + c.trigger + "'";
    const auto ending = tableRows(run("ending", samples, 0, args, "CELL.PRN"));
    const auto going = tableRows(run("going", continued, 0, args, "CELL.PRN"));

    // Exactly the generator's events, none in the last 20 ms, which hold none.
    ASSERT_EQ(ending.size(), trace.events.size());
    const double endMs = static_cast<double>(trace.sampleCount) * kIntervalMs;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const double timeMs = number(ending[i][kTimeColumn]) * 1000.0;
        EXPECT_NEAR(timeMs, trace.events[i].onsetMs, 1.0) << i;
        EXPECT_LT(timeMs, endMs - 20.0) << i;
    }
    // The continued recording finds the same events; the last one's charge is within 5 % of
    // the one measured with the real continuation.
    ASSERT_EQ(going.size(), ending.size());
    const auto& last = ending.back();
    const auto& reference = going.back();
    EXPECT_EQ(last[kTimeColumn], reference[kTimeColumn]);
    const double charge = number(last[kChargeColumn]);
    const double referenceCharge = number(reference[kChargeColumn]);
    EXPECT_NEAR(charge, referenceCharge, 0.05 * std::fabs(referenceCharge));
    EXPECT_GT(charge * c.eventPa, 0.0) << "the charge has the sign of the event";
    EXPECT_GT(number(last[kTauColumn]), 0.0);
    // Every other event is measured the same in both.
    for (std::size_t i = 0; i + 1 < ending.size(); ++i) EXPECT_EQ(ending[i], going[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Holding, GapFreeEnd,
    ::testing::Values(HoldingCase{"plus300", 300.0f, -30.0f, "Diff. trigger ([+-]pa/ms)=-4"},
                      HoldingCase{"minus300", -300.0f, 30.0f, "Diff. trigger ([+-]pa/ms)=4"}),
    [](const ::testing::TestParamInfo<HoldingCase>& info) { return info.param.name; });

// The last sweep of an episodic recording is measured as if another sweep at the holding level
// followed it: same events, same sweep-window means. The trace is noise-free and back at the
// holding level well before the end, so that the sweep that follows continues it exactly.
TEST_F(EndOfData, LastSweepAsIfAnotherSweepFollowed) {
    constexpr int kSweep = 4000;  // 200 ms
    SyntheticTrace trace;
    trace.sampleIntervalMs = kIntervalMs;
    trace.sampleCount = 2 * kSweep;
    trace.holdingPa = -50.0f;
    trace.noiseSdPa = 0.0f;
    for (double onset : {30.0, 120.0, 230.0, 300.0, 330.0}) {
        SyntheticEvent e;
        e.onsetMs = onset;
        e.amplitudePa = -30.0f;
        trace.events.push_back(e);
    }
    const std::vector<float> samples = synthesizeTrace(trace);
    std::vector<float> threeSweeps = samples;
    threeSweeps.resize(samples.size() + kSweep, trace.holdingPa);

    const std::string args = std::string("--set '") + test::kInwardTrigger +
                             "' --set 'Output Episode Summary?=1' --set 'Trigger delay (ms)=50'"
                             " --set 'Trigger duration (ms)=100'";
    const auto twoTable = tableRows(run("two", samples, kSweep, args, "CELL.PRN"));
    const auto threeTable = tableRows(run("three", threeSweeps, kSweep, args, "CELL.PRN"));
    ASSERT_EQ(twoTable.size(), trace.events.size());
    ASSERT_EQ(threeTable.size(), twoTable.size());
    for (std::size_t i = 0; i < twoTable.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1));
        EXPECT_NEAR(number(twoTable[i][kTimeColumn]) * 1000.0, trace.events[i].onsetMs, 1.0);
        for (std::size_t k = 0; k < twoTable[i].size(); ++k) {
            // The last event's charge window ends at the last sample here and runs on into the
            // next sweep there (where it adds up the baseline's small offset over 100 ms): it
            // is checked against the generated event's charge instead.
            if (i + 1 == twoTable.size() && (k == kChargeColumn || k == kTauColumn)) continue;
            EXPECT_EQ(twoTable[i][k], threeTable[i][k]) << "column " << k;
        }
    }
    // The generated charge of the last event over its 70 ms up to the end of the data; the
    // measured one is smaller by what the baseline offset takes, but has its sign and size (a
    // jump to raw 0 at the end would add thousands of fC of the other sign).
    const SyntheticEvent& lastEvent = trace.events.back();
    double generated = 0.0;
    for (double t = 0.0; t < 400.0 - lastEvent.onsetMs; t += kIntervalMs) {
        generated += eventValue(lastEvent, t) * kIntervalMs;
    }
    const double charge = number(twoTable.back()[kChargeColumn]);
    EXPECT_GT(charge / generated, 0.75);
    EXPECT_LT(charge / generated, 1.05);

    // The episode summary's lines of sweeps 1 and 2 (after its two header lines and the path).
    auto summaryLines = [](const std::string& bytes) {
        std::vector<std::string> lines;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    };
    const auto two = summaryLines(test::readFileBytes(dir.file("two") + "/CZLL.PRN"));
    const auto three = summaryLines(test::readFileBytes(dir.file("three") + "/CZLL.PRN"));
    ASSERT_EQ(two.size(), 5u);
    ASSERT_EQ(three.size(), 6u);
    EXPECT_EQ(two[3], three[3]);
    EXPECT_EQ(two[4], three[4]);
}

// Real recordings whose holding current is far from 0: with an inward trigger no event sits at
// the end of the data, and the last measured charge has the sign of its event (a jump to raw 0
// gave 70.000 s Type III events and charges of +11480 fC).
TEST_F(EndOfData, RealRecordingsEndWithoutAJump) {
    const std::string source = test::testDataDir();
    if (source.empty()) GTEST_SKIP() << "test recordings not present";
    struct Recording {
        const char* base;
        double durationMs;
    };
    for (const Recording& r :
         {Recording{"171116sh_0020_saved", 70000.0}, Recording{"05210017_vc_abf1", 18000.0},
          Recording{"17o05026_vc_stim", 80000.0},
          Recording{"17o05026_vc_stim_gapfree_abf183", 80000.0}}) {
        SCOPED_TRACE(r.base);
        const std::string folder = dir.file(r.base);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(source + "/" + r.base + ".abf", folder + "/cell.abf");
        const test::ProgramRun run =
            morvelan(std::string("--quiet --set '") + test::kInwardTrigger + "' cell.abf", folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto rows = tableRows(test::readFileBytes(folder + "/CELL.PRN"));
        ASSERT_GE(rows.size(), 20u);
        EXPECT_LT(number(rows.back()[kTimeColumn]) * 1000.0, r.durationMs - 2.0);
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if ((*row)[kChargeColumn].empty()) continue;
            const double charge = number((*row)[kChargeColumn]);
            EXPECT_GT(charge * number((*row)[8]), 0.0) << "event " << (*row)[0];
            EXPECT_LT(std::fabs(charge), 5000.0) << "event " << (*row)[0];
            break;
        }
    }
}

}  // namespace
}  // namespace mv

// Events at frame boundaries, and the state carried from frame to frame and from file to file.
#include <gtest/gtest.h>

#include <vector>

#include "detect/sample_counts.h"
#include "detect/trigger_scan.h"
#include "support/detect_harness.h"
#include "support/test_host.h"

namespace mv {
namespace {

using test::DetectRun;
using Psc = SyntheticEvent;
using Types = std::vector<char>;

constexpr int kN = 2048;
constexpr float kDt = 0.05f;  // frames of 102.4 ms

std::vector<float> recording(std::vector<Psc> pscs, double baselinePa = 0.0) {
    SyntheticTrace plan;
    plan.sampleCount = 4 * kN;
    plan.sampleIntervalMs = kDt;
    plan.holdingPa = baselinePa;
    plan.events = std::move(pscs);
    return synthesizeTrace(plan);
}

TEST(FrameBoundary, LateTriggerIsMeasuredFromTheLookAheadAndStoredOnce) {
    DetectRun late;
    test::inwardParams(late.params);
    late.params.peakAverageMs = kDt;
    late.frames(recording({{102.0, -50.0, 0.5, 5.0}}), 1, 2);  // peak at 103.3 ms, in frame 2
    ASSERT_EQ(late.count(), 1);
    const test::StoredEvent e = late.row(1);
    EXPECT_GT(e.timeMs, 102.0f);
    EXPECT_LT(e.timeMs, 102.4f);  // its trigger lies in frame 1

    DetectRun mid;  // the same event with the same sampling phase, inside one frame
    test::inwardParams(mid.params);
    mid.params.peakAverageMs = kDt;
    mid.frame(recording({{50.0, -50.0, 0.5, 5.0}}), 1);
    ASSERT_EQ(mid.count(), 1);
    const test::StoredEvent m = mid.row(1);
    EXPECT_NEAR(e.timeMs - 102.0f, m.timeMs - 50.0f, 1e-4);  // the same offset from the start
    EXPECT_FLOAT_EQ(e.amplitudePa, m.amplitudePa);
    EXPECT_FLOAT_EQ(e.riseTimeMs, m.riseTimeMs);
    EXPECT_FLOAT_EQ(e.halfWidthMs, m.halfWidthMs);
    EXPECT_FLOAT_EQ(e.width90Ms, m.width90Ms);
    EXPECT_NEAR(e.chargePaMs, m.chargePaMs, 1e-3 * -m.chargePaMs);  // shorter window, same tail
}

// A step-like current whose derivative run starts at the given recording sample.
std::vector<float> stepAt(int sample) {
    return recording({{(sample - 0.5) * kDt, -50.0, 0.001, 5.0}});
}

TEST(FrameBoundary, TriggerAtPositionZeroYieldsNoEventInEitherFrame) {
    test::RecordingHost host;
    DetectRun run;
    test::inwardParams(run.params);
    const auto rec = stepAt(kN);
    run.frame(rec, 1);
    const Stretch x{run.traces.currentAt, run.traces.derivativeAt, kN, kDt};
    DetectionState state;
    TriggerList list;
    scanTriggers(x, run.params, -1, truncCount(run.params.triggerDurationMs, kDt), state, list,
                 nullptr, host);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.position[0], kN);  // frame 1 sees it at N, in its look-ahead
    run.frame(rec, 2);                // frame 2 sees it at 0
    EXPECT_EQ(run.count(), 0);

    DetectRun control;  // one sample later it is frame 2's event
    test::inwardParams(control.params);
    control.frames(stepAt(kN + 1), 1, 2);
    ASSERT_EQ(control.count(), 1);
    EXPECT_FLOAT_EQ(control.row(1).timeMs, static_cast<float>((kN + 1) * static_cast<double>(kDt)));
}

TEST(Carry, DecayStateCarriesIntoTheNextFrame) {
    DetectRun run;
    test::inwardParams(run.params);
    // The second event's trigger lies in frame 2 and in frame 1's look-ahead.
    const auto rec = recording({{100.0, -50.0, 0.5, 5.0}, {104.0, -40.0, 0.5, 5.0}}, -20.0);
    run.frame(rec, 1);
    EXPECT_EQ(run.types(), (Types{'2'}));
    EXPECT_EQ(run.detection.decayComplete, 0);
    EXPECT_EQ(run.detection.runningBaseline, -20.0f);
    run.frame(rec, 2);
    EXPECT_EQ(run.types(), (Types{'2', '3'}));

    DetectRun gap;  // a frame list that leaves out frame 2: its event never appears
    test::inwardParams(gap.params);
    gap.frame(rec, 1);
    gap.frame(rec, 3);
    EXPECT_EQ(gap.types(), (Types{'2'}));
    EXPECT_EQ(gap.detection.decayComplete, 1);  // frame 3 holds no trigger
    EXPECT_EQ(gap.detection.triggerState, kTriggerIdle);
}

TEST(Carry, AcrossFilesOfOneBatchAndResetAtTheNext) {
    // File 1 (frame 1 only) ends on an event overtaken by the next trigger, at -20 pA.
    const auto file1 = recording({{100.0, -50.0, 0.5, 5.0}, {104.0, -40.0, 0.5, 5.0}}, -20.0);
    struct Case {
        double file2Baseline;
        bool newBatch;
        Types types;
    } cases[] = {
        // Starts as Type III and decays back to the level carried from file 1.
        {-20.0, false, {'3', '1'}},
        // Never within 1 pA of the carried -20 pA: the next event is Type III too.
        {-40.0, false, {'3', '3'}},
        // A new batch resets the state: Type I.
        {-40.0, true, {'1', '1'}},
    };
    for (const Case& c : cases) {
        DetectRun run;
        test::inwardParams(run.params);
        run.frame(file1, 1);
        ASSERT_EQ(run.detection.decayComplete, 0);
        run.nextFile();
        if (c.newBatch) run.detection = DetectionState{};
        run.frame(recording({{30.0, -50.0, 0.5, 5.0}, {70.0, -50.0, 0.5, 5.0}}, c.file2Baseline),
                  1);
        EXPECT_EQ(run.types(), c.types) << c.file2Baseline << " " << c.newBatch;
    }
}

TEST(Carry, FrameWithoutTriggersEndsDecayedAndIdle) {
    DetectRun run;
    test::inwardParams(run.params);
    run.frame(recording({}), 1);  // resets the state (a new batch)
    run.detection = {-3.0f, 0, kTriggerRefractory};
    run.frame(recording({}), 2);
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(run.detection.decayComplete, 1);
    EXPECT_EQ(run.detection.triggerState, kTriggerIdle);
    EXPECT_EQ(run.detection.runningBaseline, -3.0f);
}

}  // namespace
}  // namespace mv

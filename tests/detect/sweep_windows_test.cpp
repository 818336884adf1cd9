// The per-sweep stimulus windows of episodic recordings.
#include "detect/sweep_windows.h"

#include <gtest/gtest.h>

#include "support/detect_harness.h"

namespace mv {
namespace {

struct Params {
    float ignoreMs, delayMs, directMs, durationMs;
};

DetectParams sweepParams(const Params& p) {
    DetectParams params;
    params.ignorePeriodMs = p.ignoreMs;
    params.sweepTriggerDelayMs = p.delayMs;
    params.directExcIgnoreMs = p.directMs;
    params.sweepTriggerDurationMs = p.durationMs;
    return params;
}

TEST(SweepWindows, Bounds) {
    struct Case {
        Params p;
        float dt;
        int n;
        SweepWindows want;
    } cases[] = {
        // Sweeps of 2000 ms at 0.5 ms: pre 100-500 ms, direct 500-505, stimulus 505-605, post
        // 605 ms to the end.
        {{100, 500, 5, 100}, 0.5f, 4000, {200, 1000, 1010, 1210, 1210, 4000, true}},
        // Without a duration the stimulus runs to the sweep's end and the post window is empty.
        {{100, 500, 5, 0}, 0.5f, 4000, {200, 1000, 1010, 4000, 200, 200, true}},
        // All four 0: every window is empty.
        {{0, 0, 0, 0}, 0.5f, 4000, {0, 0, 0, 0, 0, 0, false}},
        // No delay: the stimulus starts at the ignore period and ends at duration + direct time.
        {{100, 0, 5, 100}, 0.5f, 4000, {200, 200, 200, 210, 210, 4000, false}},
        // Truncation: 500 ms at 0.3 ms is 1666.67 intervals.
        {{0, 500, 0, 0}, 0.3f, 8000, {0, 1666, 1666, 8000, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const SweepWindows w = sweepWindows(sweepParams(c.p), c.dt, c.n);
        EXPECT_EQ(w.a, c.want.a);
        EXPECT_EQ(w.b, c.want.b);
        EXPECT_EQ(w.c, c.want.c);
        EXPECT_EQ(w.d, c.want.d);
        EXPECT_EQ(w.e, c.want.e);
        EXPECT_EQ(w.f, c.want.f);
        EXPECT_EQ(w.direct, c.want.direct);
    }
}

// A sweep of 2000 ms at 0.5 ms whose current is 1 pA in the pre window, 2 in the direct, 3 in
// the stimulus and 4 in the post window (from 605 ms to the end), and 9 before the ignore
// period and in the look-ahead.
class SweepMeans : public ::testing::Test {
  protected:
    static constexpr int kN = 4000;
    void SetUp() override {
        traces.allocate(kN + kStretchExtra);
        for (int t = -200; t < kN + 2048; ++t) {
            traces.currentAt[t] = t < 200    ? 9.0f
                                  : t < 1000 ? 1.0f
                                  : t < 1010 ? 2.0f
                                  : t < 1210 ? 3.0f
                                  : t < kN   ? 4.0f
                                             : 9.0f;
        }
        table.allocate();
    }
    void store(const Params& p, int episode, int n = kN) {
        const Stretch x{traces.currentAt, traces.derivativeAt, n, 0.5f};
        DetectParams params = sweepParams(p);
        storeSweepMeans(x, params, episode, table);
    }
    FrameTraces traces;
    EventTable table;
};

TEST_F(SweepMeans, MeansOfTheFourWindows) {
    store({100, 500, 5, 100}, 3);
    EXPECT_EQ(table.episodePrePa[3], 1.0f);
    EXPECT_EQ(table.episodeDirectPa[3], 2.0f);
    EXPECT_EQ(table.episodeTriggeredPa[3], 3.0f);
    EXPECT_EQ(table.episodePostPa[3], 4.0f);
    EXPECT_EQ(table.episodePrePa[2], 0.0f);  // other rows untouched

    store({0, 0, 0, 0}, 4);
    EXPECT_EQ(table.episodePrePa[4], 0.0f);
    EXPECT_EQ(table.episodeDirectPa[4], 0.0f);
    EXPECT_EQ(table.episodeTriggeredPa[4], 0.0f);
    EXPECT_EQ(table.episodePostPa[4], 0.0f);

    // Ignore period equal to the delay: the pre window is empty though a direct mean exists.
    store({500, 500, 5, 100}, 5);
    EXPECT_EQ(table.episodePrePa[5], 0.0f);
    EXPECT_EQ(table.episodeDirectPa[5], 2.0f);
}

TEST_F(SweepMeans, SweepsBeyondTheTableHaveNoRow) {
    store({100, 500, 5, 100}, kEventRows - 1);
    EXPECT_EQ(table.episodePostPa[kEventRows - 1], 4.0f);
    store({100, 500, 5, 100}, kEventRows);  // nothing written, nothing overrun
    store({100, 500, 5, 100}, 0);
    EXPECT_EQ(table.episodePostPa[0], 0.0f);
}

TEST_F(SweepMeans, WindowsAreCutAtTheEndOfTheStretch) {
    // A delay of 20,000 ms on 64-sample frames: the pre window would reach 40,000 samples; it is
    // cut at N + 2047 and averages what the stretch holds (64 samples of 9, 2048 of look-ahead).
    const int n = 64;
    for (int t = 0; t < n + 2048; ++t) traces.currentAt[t] = t < n ? 9.0f : 1.0f;
    store({0, 20000, 0, 20000}, 1, n);
    EXPECT_NEAR(table.episodePrePa[1], (64 * 9.0 + 2048 * 1.0) / 2112, 1e-5);
    EXPECT_EQ(table.episodeTriggeredPa[1], 0.0f);  // 40,000 .. 40,000: empty
    EXPECT_EQ(table.episodePostPa[1], 0.0f);       // 80,000 .. 64: empty
}

TEST(SweepWindowsInDetection, RunAtTheEndOfEveryEpisodicCall) {
    test::DetectRun run(0.5f, 4000);
    run.geometry.episodicFrames = true;
    run.params.ignorePeriodMs = 100.0f;
    run.params.sweepTriggerDelayMs = 500.0f;
    SyntheticTrace plan;
    plan.sampleCount = 3 * 4000;
    plan.sampleIntervalMs = 0.5f;
    plan.holdingPa = -7.0;
    run.frame(synthesizeTrace(plan), 2);
    EXPECT_EQ(run.table.episodePrePa[2], -7.0f);
    EXPECT_EQ(run.table.episodeTriggeredPa[2], -7.0f);
    run.geometry.episodicFrames = false;
    run.frame(synthesizeTrace(plan), 3);
    EXPECT_EQ(run.table.episodePrePa[3], 0.0f);
}

}  // namespace
}  // namespace mv

#include "detect/trigger_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "detect/event_rejection.h"
#include "support/counting_marks.h"
#include "support/test_host.h"

namespace mv {
namespace {

// A stretch whose derivative is written sample by sample; the current stays 0.
class TriggerScan : public ::testing::Test {
  protected:
    test::RecordingHost host;
    static constexpr int kN = 2048;
    void SetUp() override {
        params.diffTrigger = -5.0f;
        traces.allocate(kN + kStretchExtra);
    }
    void set(int from, int to, float v) {
        for (int t = from; t <= to; ++t) traces.derivativeAt[t] = v;
    }
    std::vector<int> scan(int triggerRun, DetectMarks* marks = nullptr) {
        const Stretch x{traces.currentAt, traces.derivativeAt, kN, 0.1f};
        const int s = params.diffTrigger < 0.0f ? -1 : 1;
        scanTriggers(x, params, s, triggerRun, state, list, marks, host);
        return {list.position.begin(), list.position.begin() + list.count};
    }

    DetectParams params;
    FrameTraces traces;
    DetectionState state;
    TriggerList list;
};

using Positions = std::vector<int>;

TEST_F(TriggerScan, TheLevelItselfIsNotBeyondIt) {
    set(100, 110, -5.0f);
    EXPECT_EQ(scan(3), Positions{});
    set(100, 110, -5.01f);
    EXPECT_EQ(scan(3), Positions{100});
}

TEST_F(TriggerScan, ConfirmedAfterTheRunPlusOneSamples) {
    set(100, 102, -10.0f);  // 3 samples with m = 3
    EXPECT_EQ(scan(3), Positions{});
    set(103, 103, -10.0f);  // 4 samples: at the first of them
    EXPECT_EQ(scan(3), Positions{100});
}

TEST_F(TriggerScan, ZeroLevelTakesEveryPositiveRun) {
    params.diffTrigger = 0.0f;
    set(300, 301, 0.001f);
    set(400, 402, 0.001f);
    EXPECT_EQ(scan(2), Positions{400});
}

TEST_F(TriggerScan, RearmsOnlyBelowEightyPercent) {
    set(100, 1000, -10.0f);   // one long run: one trigger
    set(1001, 1100, -4.25f);  // 85 % of the level: still refractory
    set(1101, 1200, -10.0f);
    set(1201, 1210, -3.95f);  // below 80 %: re-armed
    set(1211, 1300, -10.0f);
    EXPECT_EQ(scan(3), (Positions{100, 1211}));
}

TEST_F(TriggerScan, StoresNeitherLeadInNorPositionZeroButTheLookAhead) {
    set(-150, -140, -10.0f);
    set(0, 10, -10.0f);
    set(500, 510, -10.0f);
    set(kN, kN + 10, -10.0f);           // the next frame's first sample
    set(kN + 2040, kN + 2047, -10.0f);  // confirmed at the very last sample
    EXPECT_EQ(scan(3), (Positions{500, kN, kN + 2040}));
    EXPECT_EQ(list.inFrame, 1);
}

TEST_F(TriggerScan, CarriedStates) {
    // At 90 % of the level from the lead-in on, then beyond it: a scan that starts refractory
    // (the previous frame's last trigger) takes nothing; an idle one takes the run.
    set(-200, 0, -4.5f);
    set(1, 10, -10.0f);
    state.triggerState = kTriggerRefractory;
    EXPECT_EQ(scan(3), Positions{});
    state.triggerState = kTriggerIdle;
    EXPECT_EQ(scan(3), Positions{1});

    // A scan that ends inside a run leaves state 1; the next scan starts idle.
    set(-200, kN + 2047, 0.0f);
    set(kN + 2045, kN + 2047, -10.0f);
    scan(3);
    EXPECT_EQ(state.triggerState, kTriggerAbove);
    set(-200, kN + 2047, 0.0f);
    set(10, 20, -10.0f);
    EXPECT_EQ(scan(3), Positions{10});
}

TEST_F(TriggerScan, FullListReportsTheDroppedTriggersOnceAndNeverWritesPastIt) {
    constexpr int kLong = 30000;
    traces.allocate(kLong + kStretchExtra);
    // A trigger every 3 samples from position 1 (m = 1: two samples beyond, one re-arming).
    int expected = 0;
    for (int t = 1; t + 1 <= kLong + 2047; t += 3) {
        traces.derivativeAt[t] = traces.derivativeAt[t + 1] = -10.0f;
        ++expected;
    }
    test::RecordingHost host;
    const Stretch x{traces.currentAt, traces.derivativeAt, kLong, 0.1f};
    scanTriggers(x, params, -1, 1, state, list, nullptr, host);
    EXPECT_EQ(list.count, kMaxTriggers);
    EXPECT_EQ(list.inFrame, kMaxTriggers);
    EXPECT_EQ(list.position[kMaxTriggers - 1], 1 + 3 * (kMaxTriggers - 1));
    // One box for the frame, however many were dropped, saying how many.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.front().caption, "Exiting on error");
    EXPECT_EQ(host.messages.front().text, "Not enough room in detection array! " +
                                              std::to_string(expected - kMaxTriggers) +
                                              " triggers of this frame dropped.");
}

// Blanking with a threshold of 0: any opposite derivative sample in the window blanks.
TEST_F(TriggerScan, BlankingWindowLimits) {
    struct Case {
        float afterMs, beforeMs;
        int transient;  // relative to the trigger at 500
        bool blanked;
    } cases[] = {
        {0.0f, 0.0f, -1, false},  // both times 0: nothing is blanked
        {5.0f, 0.0f, -50, true},  // 50 intervals back
        {5.0f, 0.0f, -51, false},
        {0.0f, 5.0f, 49, true},  // 50 intervals forward, the end excluded
        {0.0f, 5.0f, 50, false},
        {5.0f, 0.0f, 4, false},  // the window back from the trigger ends at the trigger
    };
    for (const Case& c : cases) {
        set(-200, kN + 2047, 0.0f);
        set(500, 503, -10.0f);
        traces.derivativeAt[500 + c.transient] = 0.5f;
        params.blankAfterMs = c.afterMs;
        params.blankBeforeMs = c.beforeMs;
        params.blankThreshold = 0.0f;
        state = DetectionState{};
        EXPECT_EQ(scan(3), c.blanked ? Positions{} : Positions{500})
            << c.afterMs << " " << c.beforeMs << " " << c.transient;
    }
}

TEST_F(TriggerScan, BlankingThresholdIsStrictAndTheLeadInNeverBlanks) {
    params.blankAfterMs = 5.0f;
    params.blankThreshold = 2.0f;
    set(500, 503, -10.0f);
    traces.derivativeAt[480] = 2.0f;
    EXPECT_EQ(scan(3), Positions{500});
    traces.derivativeAt[480] = 2.01f;
    EXPECT_EQ(scan(3), Positions{});
    set(-200, kN + 2047, 0.0f);
    set(20, 23, -10.0f);
    traces.derivativeAt[-10] = 100.0f;
    EXPECT_EQ(scan(3), Positions{20});
}

TEST_F(TriggerScan, BlankedTriggerIsRetestedOneDurationLater) {
    params.blankAfterMs = 5.0f;  // 50 samples back
    set(500, 700, -10.0f);
    traces.derivativeAt[480] = 1.0f;
    test::CountingMarks marks;
    // Runs start at 500, 504, ... 528 and are blanked; the one at 532 no longer sees 480.
    EXPECT_EQ(scan(3, &marks), Positions{532});
    EXPECT_EQ(marks.blanked, 8);
    EXPECT_EQ(marks.lastBlanked.trigger, 528);
    EXPECT_EQ(marks.lastBlanked.transient, 480);
    EXPECT_TRUE(marks.lastBlanked.transientInFrame);
}

// The automaton sample by sample, as the trigger is defined: the scan skips the stretches
// between the levels with vector compares and must give exactly this, also for derivative
// values one float either side of the level and of its 80 % (which is not a float).
struct ReferenceScan {
    std::vector<int> positions;
    int32_t endState = kTriggerIdle;
};

ReferenceScan referenceScan(const Stretch& x, const DetectParams& params, int s, int run,
                            int32_t st) {
    ReferenceScan out;
    const double thr = static_cast<double>(s) * params.diffTrigger;
    const double rearm = 0.8 * thr;
    int start = 0;
    for (int t = Stretch::first(); t <= x.last(); ++t) {
        const double d = static_cast<double>(s) * x.derivative[t];
        if (st == kTriggerRefractory && rearm > d) st = kTriggerIdle;
        if (d > thr) {
            if (st == kTriggerIdle) {
                start = t;
                st = kTriggerAbove;
            }
            if (st == kTriggerAbove && t - start >= run) st = kTriggerConfirmed;
        } else if (st == kTriggerAbove) {
            st = kTriggerIdle;
        }
        if (st != kTriggerConfirmed) continue;
        if (findTransient(x, params, s, start) < 0) {
            if (start > 0) out.positions.push_back(start);
            st = kTriggerRefractory;
        } else {
            st = kTriggerIdle;
        }
    }
    out.endState = st;
    return out;
}

TEST_F(TriggerScan, SkippingBetweenTheLevelsChangesNoTrigger) {
    struct Case {
        float trigger;
        float blankThreshold;  // 0: no blanking
    };
    const Case cases[] = {{-5.0f, 0.0f}, {3.3f, 0.0f},   {-0.7f, 0.0f},
                          {1e-3f, 0.0f}, {-5.0f, 20.0f}, {4.1f, 12.0f}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        params.diffTrigger = c.trigger;
        params.blankThreshold = c.blankThreshold;
        params.blankBeforeMs = c.blankThreshold > 0.0f ? 0.5f : 0.0f;
        params.blankAfterMs = c.blankThreshold > 0.0f ? 0.5f : 0.0f;
        const int s = c.trigger < 0.0f ? -1 : 1;
        const double thr = static_cast<double>(s) * c.trigger;
        const auto rearm = static_cast<float>(0.8 * thr);
        // Values at and one float either side of both levels, a few far beyond, and noise.
        const float near[] = {static_cast<float>(thr),
                              std::nextafter(static_cast<float>(thr), 0.0f),
                              std::nextafter(static_cast<float>(thr), 1e9f),
                              rearm,
                              std::nextafter(rearm, 0.0f),
                              std::nextafter(rearm, 1e9f),
                              static_cast<float>(3.0 * thr),
                              -static_cast<float>(5.0 * thr)};
        std::uniform_int_distribution<int> pick(0, 40);  // mostly runs of the values above
        std::normal_distribution<float> noise(0.0f, static_cast<float>(0.3 * thr));
        for (int round = 0; round < 20; ++round) {
            float held = 0.0f;
            for (int t = Stretch::first(); t <= kN + kLookAhead - 1; ++t) {
                const int k = pick(rng);
                // Runs of one value, so that runs beyond the level reach the confirming length.
                if (k < 8) held = static_cast<float>(s) * near[k];
                traces.derivativeAt[t] = k < 38 ? held : static_cast<float>(s) * noise(rng);
            }
            for (const int32_t carried : {kTriggerIdle, kTriggerRefractory}) {
                const Stretch x{traces.currentAt, traces.derivativeAt, kN, 0.1f};
                const ReferenceScan want = referenceScan(x, params, s, 2, carried);
                state.triggerState = carried;
                scanTriggers(x, params, s, 2, state, list, nullptr, host);
                const Positions got(list.position.begin(), list.position.begin() + list.count);
                ASSERT_EQ(got, want.positions) << "trigger " << c.trigger << ", round " << round;
                ASSERT_EQ(state.triggerState, want.endState);
            }
        }
    }
}

}  // namespace
}  // namespace mv

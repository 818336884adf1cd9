// Types I, II and III, the decay-complete search and what it carries to the next event.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "detect/event_classify.h"
#include "support/counting_marks.h"
#include "support/detect_harness.h"

namespace mv {
namespace {

using test::DetectRun;
using Psc = SyntheticEvent;
using Types = std::vector<char>;

std::vector<float> recording(std::vector<Psc> pscs, int frames = 3, int frameSamples = 2048,
                             float dt = 0.05f, double noise = 0.0) {
    SyntheticTrace plan;
    plan.sampleCount = frames * frameSamples;
    plan.sampleIntervalMs = dt;
    plan.noiseSdPa = noise;
    plan.seed = 11;
    plan.events = std::move(pscs);
    return synthesizeTrace(plan);
}

TEST(Classification, CloseEventsAreTypeIIThenTypeIIIThenTypeIAgain) {
    DetectRun run;
    test::inwardParams(run.params);
    // The second event comes 6 ms after the first, which is then still at 30 % of its peak; the
    // third comes after the second has decayed.
    run.frame(recording({{20.0, -50.0, 0.5, 5.0}, {26.0, -40.0, 0.5, 5.0}, {80.0, -50.0, 0.5, 5.0}},
                        3, 2048, 0.05f, 0.5),
              1);
    ASSERT_EQ(run.types(), (Types{'2', '3', '1'}));
    const test::StoredEvent first = run.row(1);
    const test::StoredEvent second = run.row(2);
    EXPECT_EQ(first.width90Ms, -1.0f);  // never back to 10 % before the next trigger
    EXPECT_GT(first.halfWidthMs, 0.0f);
    EXPECT_EQ(first.chargePaMs, -1.0f);  // only Type I events get a charge
    EXPECT_EQ(second.chargePaMs, -1.0f);
    EXPECT_LT(second.baselinePa, -10.0f);  // its own short baseline on the first one's decay
    EXPECT_LT(run.row(3).chargePaMs, 0.0f);
    EXPECT_EQ(run.detection.decayComplete, 1);
}

// maxEventMs = 50 ms at 0.125 ms: 400 samples keep the initial type, 401 make it Type I.
TEST(Classification, MaxEventGapRule) {
    struct Case {
        float maxEventMs;
        double gapMs;
        Types types;
    } cases[] = {
        {0.0f, 50.125, {'2', '3'}},   // the rule off
        {50.0f, 50.0, {'2', '3'}},    // 400 samples: not beyond 50 ms
        {50.0f, 50.125, {'2', '1'}},  // 401 samples
    };
    for (const Case& c : cases) {
        DetectRun run(0.125f, 2048);
        test::inwardParams(run.params);
        run.params.maxEventMs = c.maxEventMs;
        // A slow decay: 50 ms later the first event is still 4 pA away from its baseline.
        run.frame(recording({{30.0, -50.0, 0.5, 20.0}, {30.0 + c.gapMs, -50.0, 0.5, 20.0}}, 3, 2048,
                            0.125f),
                  1);
        ASSERT_EQ(run.count(), 2);
        EXPECT_NEAR(run.row(2).timeMs - run.row(1).timeMs, c.gapMs, 1e-3);
        EXPECT_EQ(run.types(), c.types) << c.maxEventMs << " " << c.gapMs;
    }
}

TEST(Classification, FirstTriggerOfAFrameIsNeverPromotedByTheGapRule) {
    DetectRun run(0.125f, 2048);  // frames of 256 ms
    test::inwardParams(run.params);
    run.params.maxEventMs = 50.0f;
    // The first event decays slowly late in frame 1; the next one, 60 ms later, is the first
    // trigger of frame 2 and finds the first one undecayed.
    const auto rec =
        recording({{240.0, -50.0, 0.5, 20.0}, {300.0, -50.0, 0.5, 20.0}}, 3, 2048, 0.125f);
    run.frames(rec, 1, 2);
    EXPECT_EQ(run.types(), (Types{'2', '3'}));
}

TEST(Classification, ExportFlagOffStillClassifiesTheNextEvent) {
    DetectRun run;
    test::inwardParams(run.params);
    run.params.exportType[1] = 'N';
    run.frame(recording({{20.0, -50.0, 0.5, 5.0}, {26.0, -40.0, 0.5, 5.0}}), 1);
    EXPECT_EQ(run.types(), (Types{'3'}));
}

TEST(Classification, AmplitudeExactlyAtTheMinimumIsStored) {
    const auto rec = recording({{20.0, -50.0, 0.5, 5.0}});
    DetectRun first;
    test::inwardParams(first.params);
    first.frame(rec, 1);
    ASSERT_EQ(first.count(), 1);
    const float size = -first.row(1).amplitudePa;  // in the direction of the search
    for (const auto& [minimum, stored] : {std::pair{size, 1}, {std::nextafter(size, 1e9f), 0}}) {
        DetectRun run;
        test::inwardParams(run.params);
        run.params.minAmplitudePa = minimum;
        run.frame(rec, 1);
        EXPECT_EQ(run.count(), stored) << minimum;
    }
}

TEST(Classification, FullTableKeepsItsCountAndItsLabel) {
    DetectRun run;
    test::inwardParams(run.params);
    run.params.sweepDisplay = 'Y';
    run.params.showEvents = 'N';
    run.table.timeMs[0] = static_cast<float>(kMaxStoredEvents);
    test::CountingMarks marks;
    run.frame(recording({{20.0, -50.0, 0.5, 5.0}, {60.0, -50.0, 0.5, 5.0}}), 1, &marks);
    EXPECT_EQ(run.count(), kMaxStoredEvents);
    EXPECT_EQ(run.table.eventType[kMaxStoredEvents], 0);
    ASSERT_EQ(marks.labels.size(), 2u);  // still drawn and labelled with the last stored row
    EXPECT_EQ(marks.labels[1].row, kMaxStoredEvents);
}

// The decay-complete search on a hand-made current: a plateau at -50 pA from the peak at 100 up
// to `back`, then at `after` pA; the running baseline is 0, decayCompletePa 1, one sample
// averaged.
class DecaySearch : public ::testing::Test {
  protected:
    static constexpr int kN = 2048;
    void SetUp() override {
        params.decayCompletePa = 1.0f;
        traces.allocate(kN + kStretchExtra);
        n.peakAverage = 1;
        n.typeIDead = 1;
    }
    void shape(int back, float after) {
        for (int t = -200; t < kN + 2048; ++t) {
            traces.currentAt[t] = t < 100 ? 0.0f : t < back ? -50.0f : after;
        }
    }
    EventWork search(int type, bool hasNext, int next) {
        EventWork ev;
        ev.trigger = 95;
        ev.peakPosition = 100;
        ev.type = type;
        ev.hasNext = hasNext;
        ev.next = next;
        const Stretch x{traces.currentAt, traces.derivativeAt, kN, 0.1f};
        searchDecay(x, params, -1, n, state, ev);
        return ev;
    }

    DetectParams params;
    FrameTraces traces;
    SampleCounts n;
    DetectionState state{0.0f, 1, 0};
};

TEST_F(DecaySearch, NextTriggerAtTheCompletingPositionDoesNotRevise) {
    shape(300, 0.25f);
    EXPECT_EQ(search(1, true, 300).type, 1);  // H = q = 300: complete
    EXPECT_EQ(state.decayComplete, 1);
    EXPECT_EQ(state.runningBaseline, 0.0f);  // the level window 300 .. 299 is empty

    state = {0.0f, 1, 0};
    EXPECT_EQ(search(1, true, 299).type, 2);  // passed the next trigger first
    EXPECT_EQ(state.decayComplete, 0);

    state = {0.0f, 1, 0};
    EXPECT_EQ(search(3, true, 299).type, 3);  // Type III stays
    EXPECT_EQ(state.decayComplete, 0);
}

TEST_F(DecaySearch, CompletionMeasuresTheNewLevel) {
    shape(300, 0.25f);
    search(3, true, 400);
    EXPECT_EQ(state.runningBaseline, 0.25f);  // from the current after the decay
    state = {-3.0f, 0, 0};
    shape(300, -3.5f);
    search(3, false, 0);
    EXPECT_EQ(state.runningBaseline, -3.5f);  // up to the stretch's end
    EXPECT_EQ(state.decayComplete, 1);
    state = {0.5f, 0, 0};
    shape(300, 0.0f);
    search(1, false, 0);
    EXPECT_EQ(state.runningBaseline, 0.5f);  // a level of exactly 0 keeps the old one
    EXPECT_EQ(state.decayComplete, 1);
}

TEST_F(DecaySearch, DeadTimeCountsFromTheTrigger) {
    // Back within 1 pA at the peak itself: with e = 1 the decay completes at the first position
    // at least two samples after the trigger (95 + 2 = 97 is before the peak, so at 100).
    for (int t = -200; t < kN + 2048; ++t) traces.currentAt[t] = t < 101 ? 0.5f : 0.75f;
    search(1, false, 0);
    EXPECT_NEAR(state.runningBaseline, (0.5 + 0.75 * (kN + 2047 - 100)) / (kN + 2048 - 100), 1e-6);
    // With a dead time of 10 samples the level is taken from 106 on.
    n.typeIDead = 10;
    state = {0.0f, 1, 0};
    search(1, false, 0);
    EXPECT_EQ(state.runningBaseline, 0.75f);
}

TEST_F(DecaySearch, UndecayedAtTheStretchEndChangesNothing) {
    shape(kN + 2048, 0.0f);
    state = {0.0f, 0, 0};
    EXPECT_EQ(search(1, false, 0).type, 1);
    EXPECT_EQ(state.decayComplete, 0);
    EXPECT_EQ(state.runningBaseline, 0.0f);
}

}  // namespace
}  // namespace mv

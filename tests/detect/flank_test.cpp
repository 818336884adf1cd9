// The onset search and the crossing walks on hand-made samples (0.1 ms apart).
#include <gtest/gtest.h>

#include "detect/event_classify.h"
#include "detect/event_measure.h"
#include "detect/event_onset.h"

namespace mv {
namespace {

constexpr int kN = 2048;
constexpr float kDt = 0.1f;

class Flanks : public ::testing::Test {
  protected:
    void SetUp() override {
        traces.allocate(kN + kStretchExtra);
        params.diffTrigger = -5.0f;
        params.startLevelPct = 20.0f;  // start level: 1 pA/ms
        n.typeIIIBaseline = 20;
        n.diffSpan = 21;
    }
    Stretch x() const { return {traces.currentAt, traces.derivativeAt, kN, kDt}; }
    void derivative(int from, int to, float v) {
        for (int t = from; t <= to; ++t) traces.derivativeAt[t] = v;
    }

    FrameTraces traces;
    DetectParams params;
    SampleCounts n;
};

TEST_F(Flanks, OnsetSearch) {
    struct Case {
        int p;
        int beyondFrom;  // the derivative is -2 pA/ms (beyond the start level) from here to p + 1
        float at;        // and this value just before
        int onset;
    } cases[] = {
        {100, 90, -0.5f, 88},   // the first position short of the level is 89: onset 88
        {100, 90, -1.0f, 87},   // exactly at the level is not short of it: on to 88
        {100, 59, 0.0f, 79},    // beyond over all 41 searched positions: p - w
        {30, 2, 0.0f, 9},       // stops at G = 1: onset 0, replaced by p - w
        {100, 102, 0.0f, 100},  // already short at p + 1: onset p
    };
    for (const Case& c : cases) {
        derivative(-200, kN + 2047, 0.0f);
        derivative(c.beyondFrom, c.p + 1, -2.0f);
        traces.derivativeAt[c.beyondFrom - 1] = c.at;
        EXPECT_EQ(findOnset(x(), params, -1, n, c.p), c.onset) << c.p << " " << c.beyondFrom;
    }
}

TEST_F(Flanks, PeakSearchTakesTheFirstOfEqualValues) {
    // Averages over 3 samples: -50 at 105 and at 110 (the same three values around each); the
    // steepest slope ties at 103 and 108.
    const float around[] = {-40, -50, -60};
    for (int i = 0; i < 3; ++i) {
        traces.currentAt[104 + i] = around[i];
        traces.currentAt[109 + i] = around[2 - i];
    }
    derivative(103, 103, -30.0f);
    derivative(108, 108, -30.0f);
    SampleCounts counts = n;
    counts.peakAverage = 3;
    counts.peakSearch = 20;
    EventWork ev;
    ev.trigger = 100;
    findPeak(x(), -1, counts, ev);
    EXPECT_EQ(ev.peakPosition, 105);
    EXPECT_EQ(ev.peak, -50.0f);
    EXPECT_EQ(ev.slopePosition, 103);
    EXPECT_EQ(ev.maxSlope, -30.0f);
    // A deeper window at 109 (-90 at 108): a next trigger at 110 ends the walk after
    // 110 - a = 107, before it; one at 112 lets the walk reach it.
    traces.currentAt[108] = -90.0f;
    ev.hasNext = true;
    ev.next = 110;
    findPeak(x(), -1, counts, ev);
    EXPECT_EQ(ev.peakPosition, 105);
    ev.next = 112;
    findPeak(x(), -1, counts, ev);
    EXPECT_EQ(ev.peakPosition, 109);
}

// A rising flank 0 (up to 8), -20, -40, -60, -80 and the peak -100 at 13, B = 0.
class Crossings : public Flanks {
  protected:
    void SetUp() override {
        Flanks::SetUp();
        const float rise[] = {-20, -40, -60, -80, -100};
        for (int i = 0; i < 5; ++i) traces.currentAt[9 + i] = rise[i];
        ev.baseline = 0.0f;
        ev.peak = -100.0f;
        ev.peakPosition = 13;
        ev.hasNext = true;
        ev.next = 40;
    }
    void decay(std::initializer_list<float> values) {
        int t = 14;
        for (float v : values) traces.currentAt[t++] = v;
    }
    EventWork ev;
};

TEST_F(Crossings, RisingFlankWorkedExample) {
    measureRise(x(), -1, kDt, ev);
    EXPECT_NEAR(ev.rise90.timeMs, 1.25, 1e-6);
    EXPECT_NEAR(ev.rise75.timeMs, 1.175, 1e-6);
    EXPECT_NEAR(ev.rise50.timeMs, 1.05, 1e-6);  // -40 at 10, -60 at 11
    EXPECT_NEAR(ev.rise10.timeMs, 0.85, 1e-6);
    EXPECT_NEAR(ev.riseTimeMs, 0.4, 1e-6);
}

TEST_F(Crossings, NinetyPercentIsRearmedFurtherBack) {
    const float rise[] = {-30, -70, -95, -85, -100};  // climbs back above 90 % at 11
    for (int i = 0; i < 5; ++i) traces.currentAt[9 + i] = rise[i];
    measureRise(x(), -1, kDt, ev);
    EXPECT_NEAR(ev.rise90.timeMs, 1.08, 1e-6);  // between 10 and 11, not 1.233 (12 and 13)
    EXPECT_NEAR(ev.rise75.timeMs, 1.02, 1e-6);
    EXPECT_NEAR(ev.rise50.timeMs, 0.95, 1e-6);
    EXPECT_NEAR(ev.riseTimeMs, 1.08 - 0.8 - 1.0 / 30.0, 1e-6);
}

TEST_F(Crossings, DecayRearmsUntilPastTheBaseline) {
    // Below 75 % at 14, below 50 % at 15, back above at 16, below for good at 17, 10 % at 18,
    // past the baseline at 19 (the walk ends there).
    decay({-60, -40, -70, -30, -5, 5, -60, -30});
    measureRise(x(), -1, kDt, ev);
    measureDecay(x(), -1, kDt, ev);
    EXPECT_NEAR(ev.decay75.timeMs, 1.3625, 1e-6);
    EXPECT_NEAR(ev.width25Ms, 1.3625 - 1.175, 1e-6);
    EXPECT_NEAR(ev.halfWidthMs, 1.65 - 1.05, 1e-6);  // the second crossing
    EXPECT_NEAR(ev.width90Ms, 1.78 - 0.85, 1e-6);
    EXPECT_EQ(ev.current50Decay, -30.0f);
    EXPECT_EQ(ev.current10Decay, -5.0f);
}

TEST_F(Crossings, NoRearmPastTheBaselineAndNoRiseFromBeyondTheStretch) {
    // The flank starts before -199 (-15 pA all the way back): no 10 % crossing, rise time -1;
    // the walk goes on past the baseline crossing, where nothing is re-armed any more.
    for (int t = -200; t <= 8; ++t) traces.currentAt[t] = -15.0f;
    decay({-60, -40, -70, -30, -5, 5, -60, -30});
    measureRise(x(), -1, kDt, ev);
    measureDecay(x(), -1, kDt, ev);
    EXPECT_EQ(ev.riseTimeMs, -1.0f);
    EXPECT_FALSE(ev.rise10.set);
    EXPECT_NEAR(ev.halfWidthMs, 0.6, 1e-6);
    EXPECT_EQ(ev.width90Ms, -1.0f);
    EXPECT_NEAR(ev.decay50.timeMs, 1.65, 1e-6);
}

TEST_F(Crossings, WidthsStayUnmeasuredWithoutTheirLevel) {
    decay({-95, -90, -92});  // never back to 75 % before the next trigger at 40
    for (int t = 17; t < 40; ++t) traces.currentAt[t] = -90.0f;
    measureRise(x(), -1, kDt, ev);
    measureDecay(x(), -1, kDt, ev);
    EXPECT_EQ(ev.width25Ms, -1.0f);
    EXPECT_EQ(ev.halfWidthMs, -1.0f);
    EXPECT_EQ(ev.width90Ms, -1.0f);
}

}  // namespace
}  // namespace mv

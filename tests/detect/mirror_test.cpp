// Inward and outward events are handled by the same code through the search sign: the mirror
// image of a recording, analysed with the opposite trigger, gives the same events with the
// same times and widths and opposite amplitudes, baselines and charges, to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/detect_harness.h"

namespace mv {
namespace {

TEST(Mirror, OppositeTriggerOnTheNegatedRecordingGivesTheSameEvents) {
    SyntheticTrace plan;
    plan.sampleCount = 4 * 2048;
    plan.holdingPa = -12.0;
    plan.noiseSdPa = 0.8;
    plan.seed = 3;
    plan.events = {{15.0, -50.0, 0.5, 5.0},  {40.0, -40.0, 0.5, 5.0},  {45.0, -35.0, 0.5, 5.0},
                   {101.5, -60.0, 0.5, 5.0}, {180.0, -30.0, 0.3, 2.0}, {260.0, -45.0, 1.0, 1.0}};
    const std::vector<float> inward = synthesizeTrace(plan);
    std::vector<float> outward(inward.size());
    for (size_t i = 0; i < inward.size(); ++i) outward[i] = -inward[i];

    test::DetectRun in;
    test::inwardParams(in.params);
    in.params.invertedAmpPct = 20.0f;
    in.params.invertWithinMs = 6.0f;
    in.frames(inward, 1, 3);
    test::DetectRun out;
    test::inwardParams(out.params);
    out.params.invertedAmpPct = 20.0f;
    out.params.invertWithinMs = 6.0f;
    out.params.diffTrigger = 5.0f;
    out.frames(outward, 1, 3);

    ASSERT_GE(in.count(), 5);
    const std::vector<char> types = in.types();
    EXPECT_NE(std::find(types.begin(), types.end(), '2'), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), '3'), types.end());
    ASSERT_EQ(in.count(), out.count());
    for (int i = 1; i <= in.count(); ++i) {
        const test::StoredEvent a = in.row(i);
        const test::StoredEvent b = out.row(i);
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.timeMs, b.timeMs) << i;
        EXPECT_EQ(a.riseTimeMs, b.riseTimeMs) << i;
        EXPECT_EQ(a.width25Ms, b.width25Ms) << i;
        EXPECT_EQ(a.halfWidthMs, b.halfWidthMs) << i;
        EXPECT_EQ(a.width90Ms, b.width90Ms) << i;
        EXPECT_EQ(a.amplitudePa, -b.amplitudePa) << i;
        EXPECT_EQ(a.baselinePa, -b.baselinePa) << i;
        if (a.chargePaMs == -1.0f) {
            EXPECT_EQ(b.chargePaMs, -1.0f) << i;
        } else {
            EXPECT_EQ(a.chargePaMs, -b.chargePaMs) << i;
        }
    }
}

}  // namespace
}  // namespace mv

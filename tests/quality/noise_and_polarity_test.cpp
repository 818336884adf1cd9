// The robust noise estimate, the polarity decision and the trigger automaton on quiet stretches,
// on traces whose answer is known by construction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quality/noise_estimate.h"
#include "quality/polarity.h"
#include "quality/trigger_proposal.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

std::vector<float> whiteNoise(size_t n, double sd, uint32_t seed) {
    NormalSource normal(seed);
    std::vector<float> v(n);
    for (float& x : v) x = static_cast<float>(sd * normal.next());
    return v;
}

// A burst of `width` samples of `height` every `every` samples, starting at `first`.
void addBursts(std::vector<float>& v, size_t first, size_t every, size_t width, float height) {
    for (size_t i = first; i + width < v.size(); i += every) {
        for (size_t k = 0; k < width; ++k) v[i + k] += height;
    }
}

TEST(NoiseEstimate, FindsTheSdOfWhiteNoiseUnderFrequentExcursions) {
    std::vector<float> v = whiteNoise(400000, 0.5, 3);
    // 20 % of the samples inside bursts of 10 SD: a plain SD would be ruined, the MAD of the
    // quiet samples is not.
    addBursts(v, 1000, 500, 100, 5.0f);
    const NoiseEstimate e = estimateNoise(v, 0.05f, 1.0f, 2.0f);
    EXPECT_NEAR(e.sd, 0.5, 0.5 * 0.03);
    EXPECT_NEAR(e.median, 0.0, 0.02);
    // Every burst sample is left out, and the quiet share is what the bursts and their margins
    // (20 + 40 samples) leave.
    for (size_t i = 1000; i + 100 < v.size(); i += 500) {
        ASSERT_EQ(e.quiet[i + 50], 0) << i;
    }
    EXPECT_NEAR(e.quietFraction, 1.0 - 160.0 / 500.0, 0.03);
}

TEST(NoiseEstimate, RobustSpreadOfKnownValues) {
    const std::vector<float> v = {1, 2, 3, 4, 100};
    const RobustSpread s = robustSpread(v, {});
    EXPECT_FLOAT_EQ(s.median, 3.0f);
    EXPECT_NEAR(s.sd, kMadToSd * 1.0, 1e-5);
    const RobustSpread masked = robustSpread(v, {1, 1, 1, 1, 0});
    EXPECT_FLOAT_EQ(masked.median, 3.0f);  // upper median of 1..4
    EXPECT_EQ(robustSpread({}, {}).sd, 0.0f);
}

TEST(NoiseEstimate, TailSpreadIgnoresExcursionsOnTheOtherSide) {
    // Small downward excursions on 15 % of the samples, too small to be left out as events,
    // widen the MAD; the upper tail still gives the noise.
    std::vector<float> v = whiteNoise(400000, 1.0, 8);
    addBursts(v, 0, 20, 3, -2.0f);
    const RobustSpread mad = robustSpread(v, {});
    const RobustSpread upper = tailSpread(v, {}, +1);
    EXPECT_GT(mad.sd, 1.08f);
    EXPECT_NEAR(upper.sd, 1.0, 0.04);
    EXPECT_NEAR(upper.median, 0.0, 0.08);  // shifted samples still reach that half a little
    // Mirrored, the lower tail does the same.
    for (float& x : v) x = -x;
    EXPECT_NEAR(tailSpread(v, {}, -1).sd, 1.0, 0.04);
    EXPECT_EQ(tailSpread({}, {}, 1).sd, 0.0f);
}

struct PolarityCase {
    float rise, decay;  // heights of the onset and decay excursions
    int sign;
};

class PolarityTest : public ::testing::TestWithParam<PolarityCase> {};

TEST_P(PolarityTest, TheSteeperSideWins) {
    const PolarityCase c = GetParam();
    std::vector<float> v = whiteNoise(200000, 1.0, 5);
    if (c.rise != 0.0f) {
        // An event: a short steep excursion, then a longer, shallower one the other way (as the
        // derivative of a fast rise and slow decay).
        addBursts(v, 1000, 2000, 40, c.rise);
        addBursts(v, 1040, 2000, 300, c.decay);
    }
    const NoiseEstimate e = estimateNoise(v, 0.05f, 1.0f, 20.0f);
    const PolarityDecision d = decidePolarity(v, e, 40);
    EXPECT_EQ(d.sign, c.sign);
    if (c.sign != 0) {
        EXPECT_GT(d.confidence, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PolarityTest,
                         ::testing::Values(PolarityCase{-12.0f, 7.0f, -1},
                                           PolarityCase{12.0f, -7.0f, 1},
                                           PolarityCase{0.0f, 0.0f, 0}),
                         [](const ::testing::TestParamInfo<PolarityCase>& info) {
                             return std::string(info.param.sign < 0   ? "Inward"
                                                : info.param.sign > 0 ? "Outward"
                                                                      : "NoiseOnly");
                         });

TEST(TriggerCount, RunOfMPlusOneSamplesAndRearmBelowEightyPercent) {
    const std::vector<uint8_t> quiet(20, 1);
    // Level 1, m = 3: three samples beyond give nothing, four give one trigger.
    std::vector<float> d = {0, 2, 2, 2, 0, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(countQuietTriggers(d, quiet, 1, 1.0f, 3), 1);
    EXPECT_EQ(countQuietTriggers(d, quiet, -1, 1.0f, 3), 0);
    // After a trigger the level must fall below 80 % before the next run counts.
    std::vector<float> r = {2, 2, 2, 2, 0.85f, 2, 2, 2, 2, 0.7f, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(countQuietTriggers(r, quiet, 1, 1.0f, 3), 2);
    // A gap in the quiet samples breaks a run.
    std::vector<uint8_t> gap(20, 1);
    gap[7] = 0;
    EXPECT_EQ(countQuietTriggers(d, gap, 1, 1.0f, 3), 0);
}

TEST(TriggerProposal, ModelFollowsTheMeasuredRatesOfCorrelatedNoise) {
    // Noise smoothed over 5 samples, 5 minutes at 20 kHz: the fitted rate at the proposed level
    // is below one a minute and the measured rate at 2 SD agrees with the fit within a factor 2.
    std::vector<float> raw = whiteNoise(6000000, 1.0, 9);
    std::vector<float> v(raw.size(), 0.0f);
    for (size_t i = 4; i < raw.size(); ++i) {
        v[i] = (raw[i] + raw[i - 1] + raw[i - 2] + raw[i - 3] + raw[i - 4]) / std::sqrt(5.0f);
    }
    const NoiseEstimate e = estimateNoise(v, 0.05f, 1.0f, 2.0f);
    const TriggerProposal p = proposeTrigger(v, e, e.quiet, -1, 0.05f, 0.2f);
    ASSERT_TRUE(p.model.fitted);
    EXPECT_EQ(p.triggerRun, 4);
    EXPECT_LT(p.falsePerMinute, 1.0);
    EXPECT_LT(p.diffTrigger, 0.0f);
    for (size_t i = 0; i < p.model.levelsSd.size(); ++i) {
        if (p.model.levelsSd[i] != 2.0f) continue;
        const double measured = p.model.counts[i] / p.model.quietMinutes;
        EXPECT_NEAR(std::log(p.model.ratePerMinute(2.0) / measured), 0.0, std::log(2.0));
    }
    // The start level is one noise SD.
    EXPECT_NEAR(p.startLevelPct, 100.0f / p.levelSd, 2.5f);
}

}  // namespace
}  // namespace mv

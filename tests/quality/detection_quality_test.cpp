// Detection with the suggested trigger on trains of known events (20 kHz, white noise, rise
// 0.4 ms, decay 4 ms, 10 events a second, 30 % in overlapping pairs), otherwise the default
// parameters: F1 at each SNR, and the false triggers of pure noise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quality/event_matching.h"
#include "quality/recording_analysis.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

std::vector<double> timesOf(const RecordingAnalysis& a) {
    std::vector<double> t;
    for (const DetectedEvent& e : a.events) t.push_back(e.timeMs);
    return t;
}

// The defaults with the suggestion applied, as --suggest --save-params writes them.
DetectParams suggested(const std::string& path, TriggerSuggestion& s) {
    test::RecordingHost host;
    DetectParams p;
    std::string error;
    EXPECT_TRUE(suggestTrigger(p, path, s, error, host)) << error;
    p.diffTrigger = s.proposal.diffTrigger;
    p.startLevelPct = s.proposal.startLevelPct;
    p.triggerDurationMs = s.durationMs;
    return p;
}

struct SnrCase {
    double snr;
    double minF1;
};

class DetectionQuality : public ::testing::TestWithParam<SnrCase> {};

TEST_P(DetectionQuality, SuggestedTriggerReachesTheF1) {
    test::RecordingHost host;
    const SnrCase c = GetParam();
    test::PscTrainSettings settings;
    settings.seconds = 30.0;
    settings.snrLow = settings.snrHigh = c.snr;
    settings.seed = 11;
    const test::PscTrain train = test::makePscTrain(settings);
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    TriggerSuggestion s;
    const DetectParams p = suggested(path, s);
    EXPECT_EQ(s.sign, -1);
    EXPECT_FALSE(s.signFromParameters);
    // The default trigger duration (2 ms) equals the differentiation window: halved.
    EXPECT_TRUE(s.durationChanged);
    EXPECT_FLOAT_EQ(s.durationMs, 1.0f);
    EXPECT_NEAR(s.currentSd, settings.noiseSdPa, 0.05 * settings.noiseSdPa);
    RecordingAnalysis a;
    std::string error;
    ASSERT_TRUE(analyseRecording(p, path, a, error, host)) << error;
    const MatchCounts m = countMatches(test::onsetsOf(train.events), timesOf(a));
    EXPECT_GE(m.f1(), c.minF1) << "recall " << m.recall() << " precision " << m.precision();
}

INSTANTIATE_TEST_SUITE_P(Snr, DetectionQuality,
                         ::testing::Values(SnrCase{1.5, 0.88}, SnrCase{2.0, 0.95},
                                           SnrCase{3.0, 0.99}, SnrCase{5.0, 0.99},
                                           SnrCase{10.0, 0.99}),
                         [](const ::testing::TestParamInfo<SnrCase>& info) {
                             return "Snr" + std::to_string(static_cast<int>(10 * info.param.snr));
                         });

// Events too small to be left out of the quiet stretches must not make the proposal stricter
// than the noise alone asks for.
TEST(DetectionQuality, EventsAtLowSnrDoNotRaiseTheProposal) {
    test::TempDir dir;
    float trigger[2] = {0.0f, 0.0f};
    for (int withEvents = 0; withEvents < 2; ++withEvents) {
        test::PscTrainSettings settings;
        settings.seconds = 60.0;
        settings.snrLow = settings.snrHigh = 1.5;
        settings.ratePerS = withEvents ? 10.0 : 0.0;
        settings.seed = 21;
        const std::string path = dir.file(withEvents ? "train.abf" : "noise.abf");
        ASSERT_TRUE(writeSyntheticAbf(path, test::makePscTrain(settings).abf));
        DetectParams inEffect;
        inEffect.diffTrigger = -1.0f;
        TriggerSuggestion s;
        std::string error;
        test::RecordingHost host;
        ASSERT_TRUE(suggestTrigger(inEffect, path, s, error, host)) << error;
        EXPECT_EQ(s.sign, -1);
        trigger[withEvents] = s.proposal.diffTrigger;
    }
    EXPECT_NEAR(trigger[1], trigger[0], 0.06 * std::abs(trigger[0]));
}

TEST(DetectionQuality, NoiseAloneGivesAboutTheFalseTriggersTheModelExpects) {
    test::RecordingHost host;
    test::PscTrainSettings settings;
    settings.seconds = 300.0;
    settings.ratePerS = 0.0;
    settings.seed = 5;
    const test::PscTrain train = test::makePscTrain(settings);
    ASSERT_TRUE(train.events.empty());
    test::TempDir dir;
    const std::string path = dir.file("noise.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    DetectParams inEffect;
    inEffect.diffTrigger = -1.0f;
    TriggerSuggestion s;
    std::string error;
    ASSERT_TRUE(suggestTrigger(inEffect, path, s, error, host)) << error;
    EXPECT_EQ(s.polarity.sign, 0);  // nothing to decide on: the sign in effect stays
    EXPECT_EQ(s.sign, -1);
    ASSERT_TRUE(s.proposal.model.fitted);
    EXPECT_LT(s.proposal.falsePerMinute, 1.0);
    inEffect.diffTrigger = s.proposal.diffTrigger;
    inEffect.triggerDurationMs = s.durationMs;
    RecordingAnalysis a;
    ASSERT_TRUE(analyseRecording(inEffect, path, a, error, host)) << error;
    // Expected under 5 in 5 minutes; 12 or more would be off the model (Poisson p < 0.01).
    EXPECT_LT(a.events.size(), 12u);
}

}  // namespace
}  // namespace mv

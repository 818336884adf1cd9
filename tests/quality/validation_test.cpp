// The injection check on synthetic trains: the same seed gives the same result, the recording
// is only read, the reported recall follows the true recall of the known events, and input
// without room for it is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quality/event_matching.h"
#include "quality/recording_analysis.h"
#include "quality/recording_validation.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct Spread : ::testing::Test {
    test::RecordingHost host;
    test::TempDir dir;
    std::string path = dir.file("spread.abf");
    test::PscTrain train;
    DetectParams params;

    void make(double seconds, uint32_t seed, bool suggest = true) {
        test::PscTrainSettings settings;
        settings.seconds = seconds;
        settings.snrLow = 0.5;
        settings.snrHigh = 12.0;
        settings.seed = seed;
        train = test::makePscTrain(settings);
        ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
        if (!suggest) return;
        TriggerSuggestion s;
        std::string error;
        ASSERT_TRUE(suggestTrigger(params, path, s, error, host)) << error;
        params.diffTrigger = s.proposal.diffTrigger;
        params.startLevelPct = s.proposal.startLevelPct;
        params.triggerDurationMs = s.durationMs;
    }
};

TEST_F(Spread, SameSeedSameResultAndTheFileOnlyRead) {
    test::RecordingHost host;
    make(20.0, 3);
    const std::string before = test::readFileBytes(path);
    ValidationOptions options;
    options.seed = 42;
    ValidationResult a, b, c;
    std::string error;
    ASSERT_TRUE(validateRecording(params, path, options, a, error, host)) << error;
    ASSERT_TRUE(validateRecording(params, path, options, b, error, host)) << error;
    options.seed = 43;
    ASSERT_TRUE(validateRecording(params, path, options, c, error, host)) << error;
    EXPECT_EQ(validationTsv(a), validationTsv(b));
    EXPECT_NE(validationTsv(a), validationTsv(c));
    EXPECT_EQ(a.plan.events.size(), static_cast<size_t>(kValidationBins * kEventsPerBin));
    EXPECT_EQ(test::readFileBytes(path), before);
    EXPECT_FALSE(a.shape.fallback);
    EXPECT_NEAR(a.noiseSdPa, 2.0f, 0.1f);
    // Events well above the noise are all found, none invented.
    EXPECT_DOUBLE_EQ(a.bins.back().recall, 1.0);
    EXPECT_LT(a.falsePerMinute, 3.0);
}

TEST_F(Spread, ReportedRecallFollowsTheTrueRecall) {
    test::RecordingHost host;
    make(120.0, 1);
    ValidationOptions options;
    options.events = 3200;  // 400 a bin
    options.seed = 1;
    ValidationResult v;
    std::string error;
    ASSERT_TRUE(validateRecording(params, path, options, v, error, host)) << error;
    RecordingAnalysis a;
    ASSERT_TRUE(analyseRecording(params, path, a, error, host));
    std::vector<double> times;
    for (const DetectedEvent& e : a.events) times.push_back(e.timeMs);
    const std::vector<int> match = matchOnsets(test::onsetsOf(train.events), times);
    for (const BinStats& b : v.bins) {
        int known = 0, found = 0;
        for (size_t i = 0; i < train.events.size(); ++i) {
            const float m = std::abs(train.events[i].amplitudePa);
            if (m < b.lowPa || m >= b.highPa) continue;
            ++known;
            found += match[i] >= 0 ? 1 : 0;
        }
        if (known < 50) continue;
        const double truth = static_cast<double>(found) / known;
        // 0.03, widened to three standard errors of the difference of the two binomial
        // estimates where the bins are too small for 0.03 to be told from chance.
        const double se =
            std::sqrt(truth * (1 - truth) / known + b.recall * (1 - b.recall) / b.injected);
        EXPECT_NEAR(b.recall, truth, std::max(0.03, 3.0 * se))
            << b.lowPa << " - " << b.highPa << " pA, " << known << " known";
    }
}

TEST_F(Spread, TooShortOrCrowdedRecordingsAreRefused) {
    test::RecordingHost host;
    make(5.0, 2, false);
    ValidationResult v;
    std::string error;
    EXPECT_FALSE(validateRecording(params, path, {}, v, error, host));
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    TriggerSuggestion s;
    EXPECT_FALSE(suggestTrigger(params, path, s, error, host));
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
}

TEST(Crowded, EveryStretchHoldingEventsIsRefused) {
    test::RecordingHost host;
    // Large events every 6 ms for 12 s: no room 4 ms clear of them and 15 ms from each other
    // ... and no quiet stretch for the noise.
    SyntheticTrace trace;
    trace.sampleCount = 20000 * 12;
    trace.noiseSdPa = 1.0f;
    for (double t = 20.0; t < 11990.0; t += 6.0) {
        SyntheticEvent e;
        e.onsetMs = t;
        e.amplitudePa = -30.0f;
        e.riseTauMs = 0.4f;
        e.decayTauMs = 4.0f;
        trace.events.push_back(e);
    }
    test::TempDir dir;
    const std::string path = dir.file("busy.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(synthesizeTrace(trace), 50.0f)));
    DetectParams p;
    p.diffTrigger = -3.0f;
    p.triggerDurationMs = 1.0f;
    ValidationResult v;
    std::string error;
    EXPECT_FALSE(validateRecording(p, path, {}, v, error, host));
    EXPECT_TRUE(error.find("no quiet stretch") != std::string::npos ||
                error.find("every part of the recording holds events") != std::string::npos)
        << error;
}

}  // namespace
}  // namespace mv

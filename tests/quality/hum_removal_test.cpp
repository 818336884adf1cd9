// Mains hum removal in front of the derivative trigger, on trains of known events in the coloured
// rig model (1/f part below 100 Hz, 50 Hz hum with harmonics at half the white SD, drift): the
// trigger proposed with the hum removed finds half as many events again as with the hum in.
#include <gtest/gtest.h>

#include <cmath>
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

MatchCounts derivativeMatches(const std::string& path, const test::PscTrain& train, char hum) {
    test::RecordingHost host;
    DetectParams p;
    p.sweepDisplay = 'N';
    p.detector.humRemoval = hum;
    p.detector.mainsHz = 0.0f;  // measured from the recording
    TriggerSuggestion s;
    std::string error;
    EXPECT_TRUE(suggestTrigger(p, path, s, error, host)) << error;
    // The events are inward by construction.
    p.diffTrigger = -std::abs(s.proposal.diffTrigger);
    p.startLevelPct = s.proposal.startLevelPct;
    p.triggerDurationMs = s.durationMs;
    RecordingAnalysis a;
    EXPECT_TRUE(analyseRecording(p, path, a, error, host)) << error;
    std::vector<double> times;
    for (const DetectedEvent& e : a.events) times.push_back(e.timeMs);
    return countMatches(test::onsetsOf(train.events), times);
}

TEST(HumRemoval, lets_the_derivative_trigger_find_the_events_under_the_hum) {
    test::PscTrainSettings settings;
    settings.seconds = 30.0;
    settings.snrLow = settings.snrHigh = 2.0;
    settings.seed = 21;
    settings.noiseKind = 1;
    const test::PscTrain train = test::makePscTrain(settings);
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    const MatchCounts with = derivativeMatches(path, train, 'Y');
    const MatchCounts without = derivativeMatches(path, train, 'N');
    // Measured: recall 0.477 without, 0.735 with; precision 1.000 in both.
    EXPECT_LE(without.recall(), 0.55);
    EXPECT_GE(with.recall(), 0.70);
    EXPECT_GE(with.precision(), 0.98);
}

}  // namespace
}  // namespace mv

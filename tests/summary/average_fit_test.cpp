// The average event of the summaries on trains of known events: isolated Type I events read
// from the file around their triggers, aligned on the half-way point of their rise, averaged and
// fitted, against the train's own kinetics (at SNR 10 to 20 the rise came out 12 to 17 % slow
// while the trigger set the alignment and the fit stopped at its fine grid's edge).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "quality/recording_analysis.h"
#include "summary/average_summary.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

// The average event of `a`'s events, read through the recording opened once, as the run's hook
// gives them.
AverageSummary averageOf(const std::string& path, const DetectParams& p,
                         const RecordingAnalysis& a) {
    RecordingOpenError why;
    const std::optional<Recording> recording = Recording::open(path, why);
    if (!recording) {
        ADD_FAILURE() << path << " does not open";
        return {};
    }
    RecordingEvents r;
    r.recording = path;
    r.sampleIntervalMs = a.sampleIntervalMs;
    r.triggerLevel = p.diffTrigger;
    r.durationMs = static_cast<double>(recording->sampleCount()) * a.sampleIntervalMs;
    for (const DetectedEvent& e : a.events) {
        r.events.push_back({e.timeMs, e.amplitudePa, e.riseTimeMs, -1.0f, -1.0f, e.type});
    }
    return averageOfRecording(r, *recording);
}

struct TrainCase {
    double snr;
    uint32_t seed;
};

class AverageOfTrain : public ::testing::TestWithParam<TrainCase> {};

TEST_P(AverageOfTrain, FitFindsTheTrainsTimeConstants) {
    test::RecordingHost host;
    test::PscTrainSettings settings;
    settings.seconds = 60.0;
    settings.snrLow = settings.snrHigh = GetParam().snr;
    settings.seed = GetParam().seed;
    const test::PscTrain train = test::makePscTrain(settings);
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    // The trigger --suggest proposes for these trains (3 noise SD of the derivative).
    DetectParams p;
    p.diffTrigger = -1.0f;
    p.triggerDurationMs = 1.0f;
    RecordingAnalysis a;
    std::string error;
    ASSERT_TRUE(analyseRecording(p, path, a, error, host)) << error;
    const AverageSummary avg = averageOf(path, p, a);
    ASSERT_TRUE(avg.fitted) << avg.verdict;
    EXPECT_GE(avg.averaged, 100);
    EXPECT_NEAR(avg.riseTauMs, 0.4, 0.04) << avg.verdict;
    EXPECT_NEAR(avg.decayTauMs, 4.0, 0.4) << avg.verdict;
    // The peak of the train's events, and the SD of a single event near the baseline: the noise.
    EXPECT_NEAR(-avg.peakPa, GetParam().snr * settings.noiseSdPa, 0.1 * GetParam().snr * 2.0);
    ASSERT_FALSE(avg.sd.empty());
    EXPECT_NEAR(avg.sd.front(), settings.noiseSdPa, 0.2 * settings.noiseSdPa);
    // The fit follows the average to within the noise left in it.
    EXPECT_LT(avg.residualRmsPa, settings.noiseSdPa);
    // Onset-aligned: the time axis runs through 0 at the fitted onset.
    EXPECT_LT(avg.timeMs.front(), -5.0f);
    EXPECT_GT(avg.timeMs.back(), 45.0f);
}

INSTANTIATE_TEST_SUITE_P(Snr, AverageOfTrain,
                         ::testing::Values(TrainCase{5.0, 3}, TrainCase{5.0, 4}, TrainCase{5.0, 5},
                                           TrainCase{10.0, 6}, TrainCase{10.0, 10},
                                           TrainCase{20.0, 7}),
                         [](const ::testing::TestParamInfo<TrainCase>& info) {
                             return "Snr" + std::to_string(static_cast<int>(info.param.snr)) +
                                    "Seed" + std::to_string(info.param.seed);
                         });

TEST(AverageOfTrain, FewEventsAreAveragedButNotFitted) {
    test::RecordingHost host;
    test::PscTrainSettings settings;
    settings.seconds = 2.0;
    settings.ratePerS = 3.0;
    settings.pairFraction = 0.0;
    settings.snrLow = settings.snrHigh = 8.0;
    const test::PscTrain train = test::makePscTrain(settings);
    test::TempDir dir;
    const std::string path = dir.file("few.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, train.abf));
    DetectParams p;
    p.diffTrigger = -1.0f;
    p.triggerDurationMs = 1.0f;
    RecordingAnalysis a;
    std::string error;
    ASSERT_TRUE(analyseRecording(p, path, a, error, host)) << error;
    ASSERT_GT(a.events.size(), 0u);
    ASSERT_LT(a.events.size(), 10u);
    const AverageSummary avg = averageOf(path, p, a);
    EXPECT_FALSE(avg.fitted);
    EXPECT_GT(avg.averaged, 0);
    EXPECT_FALSE(avg.mean.empty());
    EXPECT_TRUE(avg.fit.empty());
    EXPECT_NE(avg.verdict.find("no fit"), std::string::npos) << avg.verdict;
}

TEST(AverageOfTrain, AnAverageWithoutAnEventShapeIsNotFitted) {
    // A flat average (no deflection) must not give time constants.
    EventShapeFit shape;
    shape.averaged = 20;
    shape.fallback = false;
    shape.sign = -1;
    shape.preMs = 6.0f;
    shape.average.assign(1121, 0.0f);
    shape.spread.assign(1121, 1.0f);
    shape.peakPa = 0.0f;
    const AverageSummary avg = summariseAverage(shape, 0.05f);
    EXPECT_FALSE(avg.fitted);
    EXPECT_NE(avg.verdict.find("did not converge"), std::string::npos) << avg.verdict;
}

}  // namespace
}  // namespace mv

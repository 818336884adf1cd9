// The trigger suggestion tells its progress as it goes: shares that never go back, many of them
// (one per frame read, not just the start and the end), ending at the whole; with hum found,
// the suggestion made again without it stays inside the same bar.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/work_progress.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct ProgressCase {
    const char* name;
    int noiseKind;  // 1: with 50 Hz hum, suggested again without it
    bool withoutHum;
};

class SuggestionProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(SuggestionProgress, GrowsFrameByFrameToTheWhole) {
    test::PscTrainSettings settings;
    settings.seconds = 30.0;
    settings.seed = 4;
    settings.noiseKind = GetParam().noiseKind;
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, test::makePscTrain(settings).abf));
    DetectParams p;
    p.detector.mainsHz = 0.0f;
    std::vector<double> told;
    TriggerSuggestion s;
    std::string error;
    test::RecordingHost host;
    ASSERT_TRUE(suggestTrigger(p, path, s, error, host,
                               [&told](double share) { told.push_back(share); }))
        << error;
    EXPECT_EQ(s.withoutHum != nullptr, GetParam().withoutHum);
    ASSERT_FALSE(told.empty());
    for (size_t i = 1; i < told.size(); ++i) EXPECT_GE(told[i], told[i - 1]) << "at " << i;
    EXPECT_GE(told.front(), 0.0);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    // 30 s at the default 2048-sample frames is about 293 frames, read twice: the bar moves by
    // at most a few percent at a time.
    std::set<int> percents;
    for (double share : told) percents.insert(static_cast<int>(share * 100.0));
    EXPECT_GE(percents.size(), 50u);
    double widest = told.front();
    for (size_t i = 1; i < told.size(); ++i) widest = std::max(widest, told[i] - told[i - 1]);
    EXPECT_LE(widest, 0.36);
}

INSTANTIATE_TEST_SUITE_P(Recordings, SuggestionProgress,
                         ::testing::Values(ProgressCase{"white", 0, false},
                                           ProgressCase{"hum", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkProgress, APartMapsItsSharesIntoItsStretchOfTheWhole) {
    std::vector<double> told;
    const WorkProgress whole = [&told](double share) { told.push_back(share); };
    const WorkProgress part = progressPart(progressPart(whole, 0.2, 0.6), 0.5, 1.0);
    for (double share : {-1.0, 0.0, 0.5, 1.0, 2.0}) part(share);
    const std::vector<double> expected = {0.4, 0.4, 0.5, 0.6, 0.6};
    ASSERT_EQ(told.size(), expected.size());
    for (size_t i = 0; i < told.size(); ++i) EXPECT_DOUBLE_EQ(told[i], expected[i]) << i;
    EXPECT_FALSE(progressPart(WorkProgress{}, 0.0, 1.0));
    tellProgress(WorkProgress{}, 0.5);  // nothing to tell, nothing happens
}

}  // namespace
}  // namespace mv

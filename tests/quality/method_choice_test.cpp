// The choice of detection method from the noise: the thresholds fitted to false peaks, the
// trigger's view of a template-shaped event, and the choice on white and strongly coloured
// synthetic noise.
#include "quality/method_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/c_number.h"
#include "quality/suggestion_report.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct FitCase {
    const char* name;
    double intercept, slope;  // of ln(rate per minute) against level²; counts drawn exactly
    int scale;                // counts below 10 are left out of the fit
    bool fitted;
    float level;  // expected
};

class FalseLevelFit : public ::testing::TestWithParam<FitCase> {};

// Counts of an exact Gaussian tail give back the level whose rate is 0.8 a minute, rounded up
// to 0.05 SD: ln 0.8 = 8 - 0.5 L² gives L = 4.0554, hence 4.10; a steeper tail's level stays at
// the lowest proposed; too few peaks, or a rate that rises with the level, fit nothing.
TEST_P(FalseLevelFit, finds_the_level_of_the_target_rate) {
    const FitCase c = GetParam();
    const double minutes = 2.0;
    std::vector<float> levels;
    std::vector<int> counts;
    for (float l = 2.0f; l <= 7.0f; l += 0.25f) {
        levels.push_back(l);
        counts.push_back(static_cast<int>(
            std::lround(c.scale * minutes * std::exp(c.intercept + c.slope * l * l))));
    }
    float level = 0.0f;
    double expected = 0.0;
    EXPECT_EQ(fitFalseLevel(levels, counts, minutes, 0.8, level, expected), c.fitted) << c.name;
    EXPECT_NEAR(level, c.level, 0.051) << c.name;
    if (c.fitted) {
        EXPECT_LE(expected, 0.8 + 1e-9) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, FalseLevelFit,
    ::testing::Values(FitCase{"gaussian", 8.0, -0.5, 1, true, 4.10f},
                      FitCase{"steep", 8.0, -1.0, 1, true, kFalseLevelMinSd},
                      FitCase{"too_few", -2.0, -0.5, 1, false, kDeconvolutionFloorSd},
                      FitCase{"rising", -1.0, 0.05, 100, false, kDeconvolutionFloorSd}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the low-pass, over one fine sample and no run, the trigger sees the template's
// steepest slope: at its onset, (1/rise - 1/decay) / peak = 2.583 per ms for 0.5 and 5 ms (peak
// 0.69682 at 1.2792 ms), less half a sample's curvature (0.028).
TEST(MethodChoice, the_trigger_sees_the_template_s_steepest_slope) {
    DetectParams p;
    p.filterHz = 0.0f;
    p.diffWindowMs = 0.01f;
    p.detector.riseTauMs = 0.5f;
    p.detector.decayTauMs = 5.0f;
    EXPECT_NEAR(sustainedSlopePerPa(p, 0.01f, 0), 2.555, 0.01);
    // Held over a run of samples, the slope the trigger can count on is lower.
    EXPECT_LT(sustainedSlopePerPa(p, 0.01f, 50), 2.2);
}

struct ChoiceCase {
    const char* name;
    int noiseKind;  // 0 white, 2 "harsh"
};

class MethodChoiceOnNoise : public ::testing::TestWithParam<ChoiceCase> {};

// Every candidate measured on noise alone, the one seeing the smallest events chosen (the
// derivative unless another sees them the margin smaller), and the choice is what is saved and
// said.
TEST_P(MethodChoiceOnNoise, proposes_what_the_noise_calls_for) {
    const ChoiceCase c = GetParam();
    test::PscTrainSettings settings;
    settings.seconds = 30.0;
    settings.snrLow = settings.snrHigh = 3.0;
    settings.seed = 31;
    settings.noiseKind = c.noiseKind;
    test::TempDir dir;
    const std::string path = dir.file("train.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, test::makePscTrain(settings).abf));
    test::RecordingHost host;
    DetectParams p;
    p.sweepDisplay = 'N';
    p.detector.riseTauMs = 0.4f;  // the train's shape
    p.detector.decayTauMs = 4.0f;
    TriggerSuggestion s;
    std::string error;
    ASSERT_TRUE(suggestTrigger(p, path, s, error, host)) << error;
    const MethodChoice& m = s.withoutHum ? s.withoutHum->method : s.method;
    // The template fit is measured as well where the noise is strongly coloured.
    const TriggerSuggestion& noise = s.withoutHum ? *s.withoutHum : s;
    const bool coloured = noise.spectrum.colour.measured && noise.spectrum.colour.strong;
    ASSERT_EQ(m.candidates.size(), coloured ? 4u : 3u);
    if (coloured) {
        EXPECT_EQ(m.candidates.back().method, kDetectTemplateFit);
    }
    ASSERT_GE(m.chosen, 0);
    for (const MethodCandidate& candidate : m.candidates) {
        ASSERT_TRUE(candidate.usable) << candidate.name << ": " << candidate.note;
        if (candidate.method != kDetectDerivative) {
            EXPECT_GE(candidate.thresholdSd, kFalseLevelMinSd) << candidate.name;
        }
        EXPECT_LE(candidate.falsePerMinute, 1.0) << candidate.name;
    }
    const MethodCandidate& chosen = m.candidates[static_cast<std::size_t>(m.chosen)];
    for (const MethodCandidate& candidate : m.candidates) {
        if (&candidate == &chosen) continue;
        if (m.chosen == 0) {
            EXPECT_GE(candidate.smallestPa, kChoiceMargin * chosen.smallestPa) << candidate.name;
        } else {
            EXPECT_GE(candidate.smallestPa, chosen.smallestPa) << candidate.name;
        }
    }
    if (chosen.method != kDetectDerivative) {
        EXPECT_LT(chosen.smallestPa, kChoiceMargin * m.candidates[0].smallestPa);
    }
    bool savedDetector = false;
    for (const auto& [label, value] : suggestedValues(s)) {
        if (label.starts_with("Detector")) {
            savedDetector = true;
            EXPECT_EQ(value, std::string(1, chosen.method));
        }
        if (label == "Deconvolution threshold (SD)" || label == "Template fit threshold (SD)") {
            EXPECT_NEAR(readDouble(value.c_str()), chosen.thresholdSd, 0.01);
        }
    }
    EXPECT_TRUE(savedDetector);
    EXPECT_NE(suggestionReport(p, path, s).find("Proposed method:      " + chosen.name),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Noise, MethodChoiceOnNoise,
                         ::testing::Values(ChoiceCase{"white", 0}, ChoiceCase{"harsh", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv

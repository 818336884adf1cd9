// Mains hum and low-frequency colour found in the spectrum of noise made with known lines and
// known colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quality/rig_noise.h"
#include "synth/noise_models.h"

namespace mv {
namespace {

// Builds noise from models with known hum and colour, runs it through examineNoiseSpectrum and
// compares what is found with what was put in. A SpectrumCase carries both the model and the
// expected answer, and the parameterised test marks all samples quiet, so only the noise and its
// length decide. A separate test breaks up the quiet mask instead, to show that the colour needs
// unbroken quiet samples while the hum does not. Generator and examiner must share this interval,
// or the frequencies found would be scaled.
constexpr double kIntervalMs = 0.05;  // 20 kHz

struct SpectrumCase {
    const char* name;
    NoiseModel model;
    double seconds;
    bool hum;
    float humHz;
    // Multiples expected beside the fundamental, which is not listed itself: three lines at 50,
    // 100 and 150 Hz give {2, 3}.
    std::vector<int> harmonics;
    bool colourMeasured;
    bool strong;
};

NoiseModel withHum(NoiseModel m, float pa, double hz, int harmonics) {
    m.humPa = pa;
    m.humHz = hz;
    m.humHarmonics = harmonics;
    return m;
}

class NoiseSpectrumCases : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(NoiseSpectrumCases, FindsWhatTheNoiseHolds) {
    const SpectrumCase& c = GetParam();
    const auto n = static_cast<int64_t>(c.seconds * 1000.0 / kIntervalMs);
    const std::vector<float> x = modelNoise(c.model, n, kIntervalMs);
    const std::vector<uint8_t> quiet(x.size(), 1);
    const NoiseSpectrum s = examineNoiseSpectrum(x, quiet, static_cast<float>(kIntervalMs));
    EXPECT_EQ(s.hum.found, c.hum);
    if (c.hum) {
        EXPECT_NEAR(s.hum.frequencyHz, c.humHz, 0.1);
        EXPECT_EQ(s.hum.harmonics, c.harmonics);
        // Sines of amplitude a / k: RMS sqrt(sum (a / k)^2 / 2).
        double power = 0.0;
        // For 1 pA and three lines the power is 1/2 + 1/8 + 1/18 = 0.681, so the RMS is 0.825 pA
        // and may be off by 0.041.
        for (int k = 1; k <= c.model.humHarmonics; ++k)
            power += std::pow(c.model.humPa / k, 2) / 2.0;
        EXPECT_NEAR(s.hum.rmsPa, std::sqrt(power), 0.05 * std::sqrt(power));
    }
    EXPECT_EQ(s.colour.measured, c.colourMeasured);
    EXPECT_EQ(s.colour.strong, c.strong) << s.colour.lowToHighRatio;
}

INSTANTIATE_TEST_SUITE_P(
    Noise, NoiseSpectrumCases,
    ::testing::Values(
        SpectrumCase{"White", whiteNoiseModel(2.0f, 1), 20, false, 0, {}, true, false},
        SpectrumCase{"Hum50",
                     withHum(whiteNoiseModel(2.0f, 2), 1.0f, 50.0, 3),
                     20,
                     true,
                     50,
                     {2, 3},
                     true,
                     false},
        // A weak fundamental and one harmonic, off the nominal frequency.
        SpectrumCase{"Hum59",
                     withHum(whiteNoiseModel(2.0f, 3), 0.3f, 59.3, 2),
                     20,
                     true,
                     59.3f,
                     {2},
                     true,
                     false},
        SpectrumCase{"Coloured", colouredNoiseModel(2.0f, 4), 20, true, 50, {2, 3}, true, true},
        SpectrumCase{"Harsh", harshNoiseModel(2.0f, 5), 20, true, 50, {2, 3}, true, true},
        // Under 0.5 Hz resolution's 3.3 s: nothing to tell.
        SpectrumCase{"TooShort",
                     withHum(whiteNoiseModel(2.0f, 6), 1.0f, 50.0, 1),
                     2,
                     false,
                     0,
                     {},
                     false,
                     false}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) { return info.param.name; });

TEST(NoiseSpectrum, ColourNeedsQuietStretches) {
    const std::vector<float> x = modelNoise(colouredNoiseModel(2.0f, 7), 400000, kIntervalMs);
    // Events every 100 ms leave no quiet stretch of 4096 samples.
    std::vector<uint8_t> quiet(x.size(), 1);
    // One cleared sample in 2000 leaves runs of 1999, too short for the colour though almost the
    // whole trace is still quiet.
    for (size_t i = 0; i < quiet.size(); i += 2000) quiet[i] = 0;
    const NoiseSpectrum s = examineNoiseSpectrum(x, quiet, static_cast<float>(kIntervalMs));
    EXPECT_TRUE(s.hum.found);  // lines are searched everywhere
    EXPECT_FALSE(s.colour.measured);
}

}  // namespace
}  // namespace mv

// Mains hum removal on noise of the synthetic rig models, whose hum is known by construction.
#include "recording/hum_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "synth/noise_models.h"

namespace mv {
namespace {

// Amplitude of the component at `hz` in x[first ..] (least squares over a whole number of
// seconds, where the other harmonics are orthogonal to it).
double amplitudeAt(const std::vector<float>& x, std::size_t first, double hz, double dtMs) {
    double c = 0.0, s = 0.0;
    const std::size_t n = x.size() - first;
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) * dtMs / 1000.0;
        c += x[first + i] * std::cos(phase);
        s += x[first + i] * std::sin(phase);
    }
    return 2.0 * std::hypot(c, s) / static_cast<double>(n);
}

HumWindowReader readerOf(const std::vector<float>& x) {
    return [&x](int64_t first, int count, float* out) {
        for (int i = 0; i < count; ++i) {
            const int64_t k = std::clamp<int64_t>(first + i, 0, static_cast<int64_t>(x.size()) - 1);
            out[i] = x[static_cast<std::size_t>(k)];
        }
    };
}

struct HumCase {
    const char* name;
    double humHz;    // in the recording
    double notchHz;  // the notches' frequency; 0: measured from the recording
    double dtMs;
};

class HumRemoval : public ::testing::TestWithParam<HumCase> {};

// The coloured rig model (1/f part, drift, hum at half the white SD with harmonics at 1/k):
// every harmonic's power drops by at least 20 dB, and a component between the harmonics keeps
// its amplitude.
TEST_P(HumRemoval, notches_the_mains_line_and_its_harmonics) {
    const HumCase c = GetParam();
    NoiseModel model = colouredNoiseModel(2.0f, 7);
    model.humHz = c.humHz;
    const double seconds = 12.0;
    const auto count = static_cast<int64_t>(seconds * 1000.0 / c.dtMs);
    std::vector<float> x = modelNoise(model, count, c.dtMs);
    const double betweenHz = 1.5 * c.humHz;
    for (int64_t i = 0; i < count; ++i) {
        x[static_cast<std::size_t>(i)] += static_cast<float>(std::sin(
            2.0 * std::numbers::pi * betweenHz * static_cast<double>(i) * c.dtMs / 1000.0));
    }
    double notchHz = c.notchHz;
    if (notchHz == 0.0) {
        const MainsLine line = measureMainsLine(readerOf(x), count, c.dtMs);
        ASSERT_NEAR(line.hz, c.humHz, 0.02) << line.reason;
        notchHz = line.hz;
    }
    const HumNotches notches = humNotches(notchHz, c.dtMs, 1000.0f);
    ASSERT_EQ(notches.harmonics, 10);
    std::vector<float> y = x;
    removeHum(notches, y.data(), static_cast<int>(y.size()));
    // Scored over whole seconds after the warm-up (1.3 s at most).
    const auto second = static_cast<std::size_t>(1000.0 / c.dtMs);
    const std::size_t first = y.size() - 10 * second;
    ASSERT_GE(first, static_cast<std::size_t>(notches.warmUp));
    for (int k = 1; k <= model.humHarmonics; ++k) {
        const double before = amplitudeAt(x, first, k * c.humHz, c.dtMs);
        const double after = amplitudeAt(y, first, k * c.humHz, c.dtMs);
        EXPECT_NEAR(before, model.humPa / k, 0.1 * model.humPa / k) << k;
        EXPECT_GE(20.0 * std::log10(before / after), 20.0) << "harmonic " << k;
    }
    EXPECT_GE(amplitudeAt(y, first, betweenHz, c.dtMs) / amplitudeAt(x, first, betweenHz, c.dtMs),
              0.97);
}

INSTANTIATE_TEST_SUITE_P(Mains, HumRemoval,
                         ::testing::Values(HumCase{"Exactly50", 50.0, 50.0, 0.05},
                                           HumCase{"Exactly60At10kHz", 60.0, 60.0, 0.1},
                                           // Real mains wander by a few hundredths of a hertz.
                                           HumCase{"Wandered50", 50.04, 50.0, 0.05},
                                           HumCase{"Measured", 59.87, 0.0, 0.05},
                                           HumCase{"MeasuredAt10kHz", 49.93, 0.0, 0.1}),
                         [](const ::testing::TestParamInfo<HumCase>& info) {
                             return std::string(info.param.name);
                         });

// A filter started anywhere in the warm-up before a stretch gives the stretch to within the
// float rounding: results depend on positions, not on where the reading began.
TEST(HumRemoval, forgets_its_start_within_the_warm_up) {
    NoiseModel model = colouredNoiseModel(2.0f, 3);
    std::vector<float> x = modelNoise(model, 200000, 0.05);
    const HumNotches notches = humNotches(50.0, 0.05, 0.0f);
    ASSERT_GT(notches.warmUp, 0);
    const int keep = 4000;
    const std::size_t at = 150000;  // the stretch x[at .. at + keep)
    std::vector<float> a(x.begin() + static_cast<std::ptrdiff_t>(at - notches.warmUp),
                         x.begin() + static_cast<std::ptrdiff_t>(at + keep));
    std::vector<float> b(x.begin() + static_cast<std::ptrdiff_t>(at - 3 * notches.warmUp),
                         x.begin() + static_cast<std::ptrdiff_t>(at + keep));
    removeHum(notches, a.data(), static_cast<int>(a.size()));
    removeHum(notches, b.data(), static_cast<int>(b.size()));
    for (int i = 0; i < keep; ++i) {
        ASSERT_NEAR(a[a.size() - keep + i], b[b.size() - keep + i], 2e-3) << i;
    }
}

// The notches as separate passes, the k-th at rest on its start sample: what removeHum promises,
// whichever order it works in. Harmonic counts from one to ten, and stretches shorter than the
// warm-up, so that some notches never start; alone and beside other stretches.
TEST(HumRemoval, equals_the_notches_applied_one_pass_after_another) {
    NoiseModel model = colouredNoiseModel(2.0f, 3);
    for (const float lowPassHz : {60.0f, 320.0f, 1000.0f}) {
        const HumNotches n = humNotches(50.0, 0.05, lowPassHz);
        for (const int count : {0, 1, n.warmUp / 2, n.warmUp + 5000}) {
            std::vector<float> x = modelNoise(model, count, 0.05);
            std::vector<float> want = x;
            for (int k = 0; k < n.harmonics; ++k) {
                const int start = std::max(0, n.warmUp - n.settle[k]);
                if (start >= count) continue;
                double x1 = want[start], x2 = x1, y1 = x1, y2 = x1;
                for (int i = start; i < count; ++i) {
                    const double v = want[i];
                    const double y = n.b0[k] * (v + x2) + n.a1[k] * (x1 - y1) - n.a2[k] * y2;
                    x2 = x1;
                    x1 = v;
                    y2 = y1;
                    y1 = y;
                    want[i] = static_cast<float>(y);
                }
            }
            // Alone, and in each lane beside other stretches.
            std::vector<float> alone = x;
            removeHum(n, alone.data(), count);
            ASSERT_EQ(alone, want) << n.harmonics << " harmonics, " << count << " samples";
            for (int lane = 0; lane < kHumLanes; ++lane) {
                std::vector<std::vector<float>> side(kHumLanes);
                float* stretches[kHumLanes];
                for (int l = 0; l < kHumLanes; ++l) {
                    side[l] =
                        l == lane ? x : modelNoise(colouredNoiseModel(5.0f, 10 + l), count, 0.05);
                    stretches[l] = side[l].data();
                }
                removeHumSideBySide(n, stretches, kHumLanes, count);
                ASSERT_EQ(side[lane], want) << "lane " << lane << ", " << count << " samples";
            }
        }
    }
}

struct NoLineCase {
    const char* name;
    float humPa;
    double seconds;
    const char* reason;
};

class NoMainsLine : public ::testing::TestWithParam<NoLineCase> {};

TEST_P(NoMainsLine, says_why) {
    const NoLineCase c = GetParam();
    NoiseModel model = whiteNoiseModel(2.0f, 5);
    model.humPa = c.humPa;
    const std::vector<float> x = modelNoise(model, static_cast<int64_t>(c.seconds * 20000.0), 0.05);
    const MainsLine line = measureMainsLine(readerOf(x), static_cast<int64_t>(x.size()), 0.05);
    EXPECT_EQ(line.hz, 0.0);
    EXPECT_NE(line.reason.find(c.reason), std::string::npos) << line.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, NoMainsLine,
    ::testing::Values(NoLineCase{"WhiteNoise", 0.0f, 10.0, "no mains hum line"},
                      NoLineCase{"TooShort", 1.0f, 0.5, "too short"}),
    [](const ::testing::TestParamInfo<NoLineCase>& info) { return std::string(info.param.name); });

TEST(HumNotches, stay_below_the_low_pass_and_the_nyquist_band) {
    EXPECT_EQ(humNotches(50.0, 0.05, 0.0f).harmonics, 10);
    EXPECT_EQ(humNotches(50.0, 0.05, 175.0f).harmonics, 3);  // 50, 100, 150
    EXPECT_EQ(humNotches(60.0, 1.0, 0.0f).harmonics, 7);     // below 450 Hz at 1 kHz
    EXPECT_EQ(humNotches(0.0, 0.05, 0.0f).harmonics, 0);
    EXPECT_EQ(humNotches(std::nan(""), 0.05, 0.0f).harmonics, 0);
}

}  // namespace
}  // namespace mv

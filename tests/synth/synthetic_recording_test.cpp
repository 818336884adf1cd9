// The synthetic recordings the detection tests and the bundled example are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

TEST(SyntheticEvents, ShapesPeakAtTheirAmplitude) {
    SyntheticEvent doe;
    doe.amplitudePa = -40.0f;
    doe.riseTauMs = 0.5f;
    doe.decayTauMs = 5.0f;
    const double tp = eventPeakMs(doe);
    // The difference of two exponentials peaks at rise * decay / (decay - rise) * ln(decay /
    // rise), here about 1.279 ms after the onset.
    EXPECT_NEAR(tp, 0.5 * 5.0 / 4.5 * std::log(10.0), 1e-12);
    EXPECT_NEAR(eventValue(doe, tp), -40.0, 1e-9);
    // The event is negative, so a later point before the peak has the smaller value.
    EXPECT_LT(eventValue(doe, tp - 0.01), eventValue(doe, tp - 0.02));  // still falling (inward)
    EXPECT_GT(eventValue(doe, tp + 0.01), -40.0);
    EXPECT_EQ(eventValue(doe, 0.0), 0.0);
    EXPECT_EQ(eventValue(doe, -1.0), 0.0);
    // Late in the decay only the slow exponential is left.
    EXPECT_NEAR(eventValue(doe, 30.0) / eventValue(doe, 25.0), std::exp(-1.0), 1e-3);

    SyntheticEvent alpha = doe;
    alpha.shape = EventShape::alpha;
    alpha.amplitudePa = 25.0f;
    alpha.decayTauMs = 2.0f;
    // An alpha event peaks exactly at its decay constant. Halfway there it has 0.5 * exp(0.5) of
    // its amplitude, about 20.6 of 25 pA.
    EXPECT_EQ(eventPeakMs(alpha), 2.0);
    EXPECT_NEAR(eventValue(alpha, 2.0), 25.0, 1e-9);
    EXPECT_NEAR(eventValue(alpha, 1.0), 25.0 * 0.5 * std::exp(0.5), 1e-9);

    // Peak time and value are both relative to the onset: this transient starts at 3 ms, yet its
    // peak time is below 0.2.
    const SyntheticEvent fast = fastTransient(3.0, 60.0f);
    EXPECT_NEAR(eventValue(fast, eventPeakMs(fast)), 60.0, 1e-9);
    EXPECT_LT(eventPeakMs(fast), 0.2);
}

// The noise is the same on every platform: std::mt19937's sequence is fixed, and the
// Box-Muller transform is ours (values worked out with a separate implementation).
TEST(SyntheticEvents, NoiseSequenceIsFixed) {
    std::mt19937 engine;
    EXPECT_EQ(engine(), 3499211612u);
    NormalSource normal(42);
    EXPECT_NEAR(normal.next(), 0.40402608670574935, 1e-14);
    EXPECT_NEAR(normal.next(), -1.3419670843724418, 1e-14);
    EXPECT_NEAR(normal.next(), 0.12913107166679966, 1e-14);
    EXPECT_NEAR(normal.next(), 0.2905314202033869, 1e-14);
}

TEST(SyntheticEvents, TraceHasItsLevelNoiseDriftAndEvents) {
    SyntheticTrace s;
    s.sampleIntervalMs = 0.05;
    s.sampleCount = 400000;  // 20 s
    s.holdingPa = -30.0f;
    s.noiseSdPa = 2.0f;
    s.seed = 7;
    const std::vector<float> a = synthesizeTrace(s);
    ASSERT_EQ(a.size(), 400000u);
    double mean = std::accumulate(a.begin(), a.end(), 0.0) / a.size();
    double var = 0.0;
    for (float v : a) var += (v - mean) * (v - mean);
    // With 400000 samples of SD 2, the standard error of the mean is about 0.003 pA, so 0.02
    // leaves ample room for chance but still catches a wrong level.
    EXPECT_NEAR(mean, -30.0, 0.02);
    EXPECT_NEAR(std::sqrt(var / a.size()), 2.0, 0.02);
    EXPECT_EQ(synthesizeTrace(s), a);
    s.seed = 8;
    EXPECT_NE(synthesizeTrace(s), a);

    // Without noise each sample can be predicted, so the parts added to the holding level are
    // checked against a formula.
    s.noiseSdPa = 0.0f;
    s.driftPaPerS = 3.0f;
    s.wanderPa = 1.0f;
    s.wanderPeriodMs = 4000.0;
    SyntheticEvent e;
    e.onsetMs = 1000.0;
    e.amplitudePa = -50.0f;
    s.events = {e};
    s.transients = {fastTransient(5000.0, 80.0f)};
    const std::vector<float> b = synthesizeTrace(s);
    // Time is in ms but drift is per second, hence the division by 1000. At 500 ms this gives -30
    // + 1.5 + 0.707 = -27.793 pA.
    auto background = [&](double t) {
        return -30.0 + 3.0 * t / 1000.0 + std::sin(2.0 * M_PI * t / 4000.0);
    };
    EXPECT_NEAR(b[10000], background(500.0), 1e-4);  // no event yet
    const double peak = 1000.0 + eventPeakMs(e);
    // The nearest sample can lie up to 0.025 ms from the true peak. The value is therefore
    // compared tightly at the sample's own time, and only loosely with the full amplitude.
    const auto at = static_cast<std::size_t>(std::lround(peak / 0.05));
    EXPECT_NEAR(b[at], background(at * 0.05) + eventValue(e, at * 0.05 - 1000.0), 1e-4);
    EXPECT_NEAR(b[at] - background(at * 0.05), -50.0, 0.1);
    const auto tAt =
        static_cast<std::size_t>(std::lround((5000.0 + eventPeakMs(s.transients[0])) / 0.05));
    // The transient is so brief that this sampling offset can cost a visible part of its peak,
    // hence the wide margin.
    EXPECT_NEAR(b[tAt] - background(tAt * 0.05), 80.0, 3.0);
    EXPECT_NEAR(b[20000 + 19] - background(1000.95), eventValue(e, 0.95), 1e-4);
}

TEST(SyntheticEvents, PoissonOnsets) {
    const std::vector<double> t = poissonOnsets(10.0, 0.0, 600000.0, 3.0, 11);
    // 10 per second over 600 s gives 6000 onsets with an SD of about 77; the margin also covers
    // the few lost to the 3 ms minimum spacing.
    EXPECT_NEAR(static_cast<double>(t.size()), 6000.0, 300.0);
    for (std::size_t i = 1; i < t.size(); ++i) ASSERT_GE(t[i] - t[i - 1], 3.0);
    EXPECT_LT(t.back(), 600000.0);
    EXPECT_EQ(poissonOnsets(10.0, 0.0, 600000.0, 3.0, 11), t);
    EXPECT_TRUE(poissonOnsets(0.0, 0.0, 1000.0, 1.0, 1).empty());
}

TEST(SyntheticAbf, QuantisesToTheChannelScale) {
    SyntheticAbf rec = singleChannelRecording({0.0f, 1.0f, -1.0f, 2000.0f, -2000.0f}, 50.0f);
    float factor = 0.0f, shift = 0.0f;
    syntheticScale(rec, 0, factor, shift);
    // The full scale of 32768 counts spans 1000 pA, so one count is about 0.0305 pA.
    EXPECT_FLOAT_EQ(factor, 10.0f / 0.01f / 32768.0f);
    const std::string bytes = syntheticAbfBytes(rec);
    // Samples are 16-bit integers starting at byte 6144; memcpy reads them without relying on
    // alignment.
    const auto raw = [&](int k) {
        int16_t v;
        std::memcpy(&v, bytes.data() + 6144 + 2 * k, 2);
        return v;
    };
    EXPECT_EQ(raw(0), 0);
    EXPECT_EQ(raw(1), 33);  // 1 pA = 32.77 counts
    EXPECT_EQ(raw(2), -33);
    // 2000 pA would be 65536 counts, which wraps to 0 in 16 bits if not clamped.
    EXPECT_EQ(raw(3), 32767);  // clamped
    EXPECT_EQ(raw(4), -32768);
    // The cut falls after three of the five samples: 6144 + 3 * 2 bytes.
    rec.truncateTo = 6150;
    EXPECT_EQ(syntheticAbfBytes(rec).size(), 6150u);
}

}  // namespace
}  // namespace mv

// Isolated events of known shape: type, amplitude, rise time, widths and charge against the
// closed-form values of the analytic current.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "detect/event_measure.h"
#include "support/detect_harness.h"

namespace mv {
namespace {

using test::DetectRun;
using Psc = SyntheticEvent;

struct ShapeCase {
    const char* name;
    Psc psc;
    double noiseSdPa;
    // Tolerances. Without noise the peak sample lies within half a sample of the true peak and
    // each crossing is a linear interpolation on a flank sampled at least 4 times per rise time
    // constant, which stays within a fifth of a sample (0.01 ms at 20 kHz); the amplitude is
    // then within 0.2 %. With noise (0.5 pA on 100 pA) the peak is the largest of a few noisy
    // samples near the top, up to 3 SD high; that moves the 90 % level by under 1.4 pA, which on
    // the flank's slope there (about 28 pA/ms for this shape) is 0.05 ms, and the 50 % crossings
    // (slopes above 15 pA/ms) by less: 0.1 ms (two samples) covers both. The 75 % and 10 %
    // widths (first and last crossings on a slow decay) and the charge (the baseline's error
    // times a 165 ms window) are noise-dominated by design and are checked without noise only.
    double amplitudeTolPa;
    double timeTolMs;
};

class IsolatedEvent : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(IsolatedEvent, MeasuredAsItsClosedForm) {
    const ShapeCase& c = GetParam();
    DetectRun run(0.05f, 2048);
    test::inwardParams(run.params);
    run.params.diffTrigger = c.psc.amplitudePa < 0 ? -5.0f : 5.0f;
    run.params.peakAverageMs = 0.05f;  // the peak is one sample
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    plan.noiseSdPa = c.noiseSdPa;
    plan.seed = 7;
    plan.events = {c.psc};
    run.frame(synthesizeTrace(plan), 1);

    ASSERT_EQ(run.count(), 1);
    const test::StoredEvent e = run.row(1);
    const test::PscShape want = test::pscShape(c.psc);
    EXPECT_EQ(e.type, '1');
    EXPECT_GT(e.timeMs, c.psc.onsetMs);  // the trigger follows the start by a few samples
    EXPECT_LT(e.timeMs, c.psc.onsetMs + 0.5);
    EXPECT_NEAR(e.baselinePa, 0.0, 3 * c.noiseSdPa / std::sqrt(200.0) + 1e-6);
    EXPECT_NEAR(e.amplitudePa, c.psc.amplitudePa, c.amplitudeTolPa);
    EXPECT_NEAR(e.riseTimeMs, want.rise1090Ms, c.timeTolMs);
    EXPECT_NEAR(e.halfWidthMs, want.halfWidthMs, c.timeTolMs);
    if (c.noiseSdPa > 0.0) return;
    EXPECT_NEAR(e.width25Ms, want.width25Ms, c.timeTolMs);
    EXPECT_NEAR(e.width90Ms, want.width90Ms, 2 * c.timeTolMs);
    // The charge runs from the trigger (a few samples after the start) to the stretch's end,
    // as a sum of samples: within 1 % of the integral.
    EXPECT_NEAR(e.chargePaMs, want.chargePaMs, 0.01 * std::fabs(want.chargePaMs));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, IsolatedEvent,
    ::testing::Values(ShapeCase{"inward", {40.0, -50.0, 0.5, 5.0}, 0.0, 0.1, 0.01},
                      ShapeCase{"outward", {40.0, 50.0, 0.5, 5.0}, 0.0, 0.1, 0.01},
                      ShapeCase{"alpha", {40.0, -30.0, 1.0, 1.0}, 0.0, 0.06, 0.01},
                      ShapeCase{"fast", {40.0, -80.0, 0.2, 8.0}, 0.0, 0.16, 0.01},
                      ShapeCase{"noisy", {40.0, -100.0, 0.5, 5.0}, 0.5, 1.5, 0.1},
                      ShapeCase{"noisyOutward", {40.0, 100.0, 0.5, 5.0}, 0.5, 1.5, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Crossing, InterpolatesBetweenNeighbours) {
    // B = 0, P = -100 pA: L50 = -50; samples 10 and 11 at -40 and -60 pA, 0.1 ms apart.
    EXPECT_NEAR(crossingTime(1.0, -40.0, 1.1, -60.0, -50.0), 1.05, 1e-12);
    EXPECT_DOUBLE_EQ(crossingTime(1.0, -40.0, 1.1, -40.0, -50.0), 1.05);  // equal: the midpoint
}

}  // namespace
}  // namespace mv

#include "detect/sample_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mv {
namespace {

TEST(SampleCounts, QuotientOfTheStoredValuesInDoublePrecision) {
    // At 100 us the interval is held as 0.100000001...: 2 ms is 19.9999997 intervals.
    EXPECT_EQ(truncCount(2.0f, 0.1f), 19);
    EXPECT_EQ(roundCount(2.0f, 0.1f), 20);
    EXPECT_EQ(static_cast<int>(2.0f / 0.1f), 20);  // what a 32-bit quotient would give
    EXPECT_EQ(truncCount(500.0f, 0.1f), 4999);
    EXPECT_EQ(truncCount(500.0f, 0.3f), 1666);
    EXPECT_EQ(truncCount(50.0f, 0.125f), 400);  // an exact interval loses nothing
}

TEST(SampleCounts, EachParameterWithItsRounding) {
    DetectParams p;
    p.triggerDurationMs = 2.0f;  // trunc: 19
    p.diffWindowMs = 2.0f;       // trunc(19.9999997 + 1.5) = 21 = round + 1
    p.baselineMs = 10.0f;        // round: 100
    p.typeIIIBaselineMs = 2.0f;  // round: 20
    p.peakAverageMs = 1.0f;      // round: 10
    p.peakSearchMs = 3.0f;       // round: 30
    p.typeIDeadMs = 0.04f;       // round(0.4): 0
    const SampleCounts n = sampleCounts(p, 0.1f);
    EXPECT_EQ(n.triggerRun, 19);
    EXPECT_EQ(n.diffSpan, 21);
    EXPECT_EQ(n.typeIBaseline, 100);
    EXPECT_EQ(n.typeIIIBaseline, 20);
    EXPECT_EQ(n.peakAverage, 10);
    EXPECT_EQ(n.peakSearch, 30);
    EXPECT_EQ(n.typeIDead, 0);
    p.peakAverageMs = 0.01f;  // below half a sample: still one sample averaged
    EXPECT_EQ(sampleCounts(p, 0.1f).peakAverage, 1);
}

TEST(SampleCounts, WindowEnds) {
    struct Case {
        int p;
        float ms;
        int sign;
        int end;
    } cases[] = {
        {100, 5.0f, -1, 50},   // 50 intervals back: 100 - 49.9999993 + 0.5 truncates to 50
        {100, 5.0f, +1, 150},  // 150.4999993
        {10, 5.0f, -1, -39},   // truncation is toward zero: -39.4999993 gives -39
        {100, 0.0f, +1, 100},  // an empty window
        {7, 0.04f, +1, 7},     // 7.9 truncates to 7
        {7, 0.06f, +1, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowEnd(c.p, c.ms, 0.1f, c.sign), c.end) << c.p << " " << c.ms << " " << c.sign;
    }
}

TEST(SampleCounts, AbsurdValuesStayInRange) {
    EXPECT_EQ(truncCount(1e30f, 0.1f), kMaxSampleCount);
    EXPECT_EQ(truncCount(-1e30f, 0.1f), -kMaxSampleCount);
    EXPECT_EQ(truncCount(1.0f, 0.0f), kMaxSampleCount);
    EXPECT_EQ(truncSamples(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(windowEnd(5000, 1e30f, 0.01f, +1), kMaxSampleCount);
}

}  // namespace
}  // namespace mv

// The numbers behind the summary plots: histogram counts, cumulative fractions, intervals and the
// frequency over time, on worked values and on the degenerate recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "summary/distributions.h"

namespace mv {
namespace {

// Gives every event the same amplitude and shape values and type '1', so a test varies only the
// times and the analysed duration. Nothing checks that the times lie within durationMs.
RecordingEvents eventsAt(const std::vector<double>& timesMs, double durationMs,
                         float amplitude = -10.0f) {
    RecordingEvents r;
    r.durationMs = durationMs;
    for (double t : timesMs) r.events.push_back({t, amplitude, 0.5f, 2.0f, -20.0f, '1'});
    return r;
}

// One input list and the bin count it must give. The test derives the expected total from the
// values themselves, so a case states no total.
struct HistogramCase {
    const char* name;
    std::vector<double> values;
    int bins;  // expected number of bins
};

class HistogramCounts : public ::testing::TestWithParam<HistogramCase> {};

// The total is compared with the number of finite values, so a NaN has to be dropped without
// taking a count. In WithNan three of the four values count.
TEST_P(HistogramCounts, EveryFiniteValueFallsInOneBin) {
    const HistogramCase& c = GetParam();
    const Histogram h = histogramOf(c.values);
    int finite = 0;
    for (double v : c.values) finite += std::isfinite(v) ? 1 : 0;
    EXPECT_EQ(h.total(), finite);
    EXPECT_EQ(static_cast<int>(h.counts.size()), c.bins);
    for (double v : c.values) {
        if (!std::isfinite(v)) continue;
        EXPECT_GE(v, h.from);
        // The upper bound is inclusive because the largest value may sit exactly on the last edge,
        // as 2.0 does in EdgeRounding.
        EXPECT_LE(v, h.from + h.width * static_cast<double>(h.counts.size()));
    }
    // Without bins there is no width to check, and the logarithm of a zero width would not be
    // finite.
    if (!h.counts.empty()) {
        // 1, 2 or 5 times a power of ten.
        const double m = h.width / std::pow(10.0, std::floor(std::log10(h.width)));
        // Dividing by the power of ten leaves the leading factor: a width of 0.1 gives 0.1 / 0.1 =
        // 1. The tolerance absorbs the rounding of pow and of the division.
        EXPECT_TRUE(std::abs(m - 1) < 1e-9 || std::abs(m - 2) < 1e-9 || std::abs(m - 5) < 1e-9)
            << h.width;
    }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Values, HistogramCounts,
    ::testing::Values(HistogramCase{"None", {}, 0}, HistogramCase{"One", {12.5}, 1},
                      HistogramCase{"TwoEqual", {7.0, 7.0}, 1},
                      HistogramCase{"AllZero", {0.0, 0.0, 0.0}, 1},
                      // 0 .. 9.9 in 100 steps: sqrt(100) = 10 bins of 1 wide.
                      HistogramCase{"Ramp",
                                    [] {
                                        std::vector<double> v;
                                        // The last value is 99 x 0.099 = 9.801, so ten bins of 1
                                        // starting at 0 reach just past it.
                                        for (int i = 0; i < 100; ++i) v.push_back(i * 0.099);
                                        return v;
                                    }(),
                                    10},
                      HistogramCase{"WithNan", {1.0, kNan, 3.0, 2.0}, 3},
                      HistogramCase{"Negative", {-30.0, -10.0, -20.0, -25.0}, 3},
                      // 81 values 1.1 .. 2.0: bins 0.1 wide from 1.1 (11 x 0.1 lies above
                      // 1.1 in binary), the largest value in the last.
                      HistogramCase{"EdgeRounding",
                                    [] {
                                        std::vector<double> v;
                                        // The inclusive limit makes 81 values, ending at 1.1 + 80
                                        // x 0.01125 = 2.0. The range of 0.9 over sqrt(81) = 9 bins
                                        // gives the width of 0.1.
                                        for (int i = 0; i <= 80; ++i)
                                            v.push_back(1.1 + i * 0.01125);
                                        return v;
                                    }(),
                                    9}),
    [](const ::testing::TestParamInfo<HistogramCase>& info) { return info.param.name; });

// The input is unsorted and holds a tie. Both 2.0s keep their own entry, at 2/4 and 3/4. Quarters
// are exact in binary, so the vectors can be compared with plain equality.
TEST(Cumulative, FractionsRiseToOneOverTheSortedValues) {
    const Cumulative c = cumulativeOf({3.0, 1.0, 2.0, 2.0});
    EXPECT_EQ(c.values, (std::vector<double>{1.0, 2.0, 2.0, 3.0}));
    EXPECT_EQ(c.fractions, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(cumulativeOf({}).values.empty());
}

// Times are in ms and intervals in seconds: 350 - 100 = 250 ms gives 0.25, and 1350 - 350 = 1000
// ms gives 1.0. No event and a single event both give an empty list.
TEST(Intervals, OneFewerThanTheEventsInSeconds) {
    EXPECT_TRUE(intervalsS(eventsAt({}, 1000.0)).empty());
    EXPECT_TRUE(intervalsS(eventsAt({500.0}, 1000.0)).empty());
    EXPECT_EQ(intervalsS(eventsAt({100.0, 350.0, 1350.0}, 2000.0)),
              (std::vector<double>{0.25, 1.0}));
}

TEST(FrequencyOverTime, BinsCountEveryEventAndTheLastShortBinItsOwnLength) {
    // 25 s analysed, bins of 10 s: 10, 10 and 5 s long.
    const RecordingEvents r =
        eventsAt({1000.0, 2000.0, 12000.0, 21000.0, 22000.0, 24999.0}, 25000.0);
    const FrequencyOverTime f = frequencyOverTime(r, 10.0);
    // Asserted, not expected, because the lines below index three bins.
    ASSERT_EQ(f.rateHz.size(), 3u);
    EXPECT_FLOAT_EQ(f.rateHz[0], 0.2f);
    EXPECT_FLOAT_EQ(f.rateHz[1], 0.1f);
    // Three events in the 5 s that remain make 0.6 Hz; dividing by the full 10 s would give 0.3.
    EXPECT_FLOAT_EQ(f.rateHz[2], 0.6f);
    EXPECT_EQ(f.startS, (std::vector<double>{0.0, 10.0, 20.0}));
    // The mean is all six events over the whole 25 s, 0.24 Hz. Averaging the three bin rates would
    // give 0.3, since the short bin would weigh as much as the long ones.
    EXPECT_DOUBLE_EQ(f.meanHz, 6.0 / 25.0);
    // A bin length of its own.
    EXPECT_EQ(frequencyOverTime(r, 2.5).rateHz.size(), 10u);
    // Nothing analysed: no bins.
    EXPECT_TRUE(frequencyOverTime(eventsAt({}, 0.0), 10.0).rateHz.empty());
}

TEST(Means, OfMeasuredValuesOnly) {
    EXPECT_DOUBLE_EQ(meanOf({1.0, 2.0, 6.0}), 3.0);
    // The mean of nothing is NaN, not 0, so it cannot pass for a measured value. NaN equals
    // nothing, itself included, hence isnan.
    EXPECT_TRUE(std::isnan(meanOf({})));
}

}  // namespace
}  // namespace mv

// The medians and the Hann window against values worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/numerics.h"

namespace mv {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

struct MedianCase {
    const char* name;
    std::vector<double> values;
    double upper;   // the value at size/2 in order
    double finite;  // NaN: none
};

class Medians : public ::testing::TestWithParam<MedianCase> {};

TEST_P(Medians, UpperAndFiniteAsDefined) {
    const MedianCase& c = GetParam();
    std::vector<double> v = c.values;
    EXPECT_EQ(upperMedian(v), c.upper);
    // Reordered, not changed.
    std::vector<double> sortedBefore = c.values, sortedAfter = v;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedAfter, sortedBefore);
    const double f = finiteMedian(c.values);
    if (std::isnan(c.finite)) {
        EXPECT_TRUE(std::isnan(f)) << f;
    } else {
        EXPECT_DOUBLE_EQ(f, c.finite);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Medians,
    ::testing::Values(MedianCase{"None", {}, 0.0, kNan}, MedianCase{"One", {4.0}, 4.0, 4.0},
                      MedianCase{"Odd", {3.0, 1.0, 2.0}, 2.0, 2.0},
                      // Even: the upper of the two middle values, or their mean.
                      MedianCase{"Even", {4.0, 1.0, 2.0, 3.0}, 3.0, 2.5},
                      // Infinite values count for the upper median, not for the finite one.
                      MedianCase{"Infinite", {kInf, 1.0, 2.0, -kInf, 7.0}, 2.0, 2.0},
                      MedianCase{"OnlyInfinite", {kInf, -kInf}, kInf, kNan}),
    [](const ::testing::TestParamInfo<MedianCase>& info) { return std::string(info.param.name); });

TEST(Medians, UpperOfFloatsIsOneOfThem) {
    std::vector<float> v = {0.3f, 0.1f, 0.7f, 0.2f};
    EXPECT_EQ(upperMedian(v), 0.3f);
}

TEST(HannWindow, PeriodicPoints) {
    const std::vector<double> w = hannWindow(4);
    ASSERT_EQ(w.size(), 4u);
    // 0.5 - 0.5 cos(2 pi i / 4): 0, 0.5, 1, 0.5 (periodic: the last point is not 0).
    EXPECT_DOUBLE_EQ(w[0], 0.0);
    EXPECT_NEAR(w[1], 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(w[2], 1.0);
    EXPECT_NEAR(w[3], 0.5, 1e-15);
    EXPECT_TRUE(hannWindow(0).empty());
}

}  // namespace
}  // namespace mv

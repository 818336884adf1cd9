// The Gaussian low-pass filter: worked coefficient values, the cache, and outputs equal (to
// the bit) to the plain sum over j = i-m .. i+m in order.
#include "recording/low_pass_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mv {
namespace {

// The filter written out plainly, one output at a time.
std::vector<float> plainFilter(const std::vector<float>& x, const GaussianKernel& k) {
    // The reference for the bit-exact test: edges and summation order here define what
    // lowPassFilter must reproduce, so a change to either means changing both.
    const int n = static_cast<int>(x.size());
    const int m = k.halfWidth;
    std::vector<float> y(x.size());
    for (int i = 0; i < n; ++i) {
        // Summed in float, not double: the rounding after each addition is part of the expected
        // result.
        float acc = 0.0f;
        for (int j = i - m; j <= i + m; ++j) {
            // A neighbour outside the signal is replaced by sample i itself, so the weights still
            // add up to 1. With m = 1, y[0] = x[0]*h[1] + x[0]*h[0] + x[1]*h[1].
            const int at = (j >= 0 && j < n) ? j : i;
            acc += x[static_cast<std::size_t>(at)] * k.h[std::abs(j - i)];
        }
        y[static_cast<std::size_t>(i)] = acc;
    }
    return y;
}

std::vector<float> noise(int n, unsigned seed) {
    std::mt19937 engine(seed);
    std::vector<float> v(static_cast<std::size_t>(n));
    // Values run from -100 to 100 in steps of 0.01. The standard fixes mt19937's output, so a seed
    // gives the same signal on every platform.
    for (float& x : v) x = static_cast<float>(engine() % 20001) * 0.01f - 100.0f;
    return v;
}

TEST(GaussianKernel, WorkedValues) {
    const GaussianKernel& k = gaussianKernel(1000.0f, 100.0f);
    EXPECT_FLOAT_EQ(k.sigma, 1.32505f);
    ASSERT_EQ(k.halfWidth, 5);
    float sum = k.h[0];
    // h holds one side of a symmetric kernel, so each weight past the centre counts twice in the
    // sum.
    for (int i = 1; i <= 5; ++i) {
        sum += 2.0f * k.h[i];
        EXPECT_LT(k.h[i], k.h[i - 1]);
        EXPECT_NEAR(k.h[i] / k.h[0], std::exp(-i * i / (2.0 * 1.32505 * 1.32505)), 1e-6);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);

    // The three-point form: h[1] = sigma^2 / 2 = 0.07023 / 2 = 0.035115 and h[0] = 1 - 2 * h[1] =
    // 0.92977.
    const GaussianKernel& three = gaussianKernel(5000.0f, 100.0f);
    EXPECT_NEAR(three.sigma, 0.26501f, 1e-6f);
    EXPECT_EQ(three.halfWidth, 1);
    EXPECT_NEAR(three.h[1], 0.035115f, 5e-7f);
    EXPECT_NEAR(three.h[0], 0.92977f, 5e-6f);

    EXPECT_EQ(gaussianKernel(10.0f, 100.0f).halfWidth, 52);  // sigma 132.5
    EXPECT_EQ(gaussianKernel(500.0f, 50.0f).halfWidth, 21);  // sigma 5.3
}

// Between sigma 0.5 and 0.62, 4 sigma gives m = 2 but the three-point form rules, on the first
// call and on the cached ones alike.
TEST(GaussianKernel, ThreePointFormAlsoWhenCached) {
    // Forces the first call in the loop to compute its kernel; the two after it ask for the same
    // width again.
    gaussianKernel(1000.0f, 100.0f);  // another width first
    for (int call = 0; call < 3; ++call) {
        const GaussianKernel& k = gaussianKernel(2400.0f, 100.0f);
        EXPECT_NEAR(k.sigma, 0.552104f, 1e-5f);
        EXPECT_EQ(k.halfWidth, 1) << call;
        EXPECT_FLOAT_EQ(k.h[1], k.sigma * k.sigma / 2.0f);
        EXPECT_FLOAT_EQ(k.h[0], 1.0f - 2.0f * k.h[1]);
    }
}

TEST(GaussianKernel, CachedUntilTheWidthChanges) {
    const GaussianKernel& a = gaussianKernel(500.0f, 50.0f);
    // Copied by value because a and b are expected to be one object; comparing a.h[3] with b.h[3]
    // would then prove nothing.
    const float h3 = a.h[3];
    const GaussianKernel& b = gaussianKernel(1000.0f, 25.0f);  // same product: same sigma
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.h[3], h3);
    EXPECT_EQ(b.halfWidth, 21);
    EXPECT_EQ(gaussianKernel(1000.0f, 100.0f).halfWidth, 5);
}

struct FilterCase {
    float cutoffHz;
    float intervalUs;
    int count;
};

TEST(LowPassFilter, EqualsThePlainSumToTheBit) {
    // Lengths sit around the full window of 2m + 1 samples. For m = 21 that is 43: at 37 and 42
    // every output meets an edge, at 43 exactly one does not. For m = 52 it is 105, so 104 has no
    // such output and 106 has two.
    const FilterCase cases[] = {
        {500.0f, 50.0f, 4296},  {1000.0f, 100.0f, 4296}, {5000.0f, 100.0f, 1000},
        {2400.0f, 100.0f, 333}, {10.0f, 100.0f, 3000},   {500.0f, 50.0f, 37},
        {500.0f, 50.0f, 42},    {500.0f, 50.0f, 43},     {500.0f, 50.0f, 1},
        {10.0f, 100.0f, 104},   {10.0f, 100.0f, 106},    {1000.0f, 100.0f, 27},
    };
    // Shared by all cases, so contents left by a longer signal must not leak into a shorter one.
    std::vector<float> scratch;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoffHz << " Hz, " << c.count);
        std::vector<float> x = noise(c.count, static_cast<unsigned>(c.count));
        // Computed before the call below, which overwrites x in place.
        const std::vector<float> expected =
            plainFilter(x, gaussianKernel(c.cutoffHz, c.intervalUs));
        lowPassFilter(x.data(), c.cutoffHz, c.intervalUs, c.count, scratch);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(x[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(LowPassFilter, ConstantSignalUnchangedAtBothEnds) {
    std::vector<float> scratch;
    for (float level : {-73.25f, 0.0f, 1234.5f}) {
        // Half-widths 21, 52 and 1: ordinary, capped and three-point kernels.
        for (const FilterCase& c : {FilterCase{500.0f, 50.0f, 300}, FilterCase{10.0f, 100.0f, 300},
                                    FilterCase{5000.0f, 100.0f, 300}}) {
            std::vector<float> x(static_cast<std::size_t>(c.count), level);
            lowPassFilter(x.data(), c.cutoffHz, c.intervalUs, c.count, scratch);
            // The weights sum to 1 only within float rounding, hence the relative tolerance; the
            // 1e-7 leaves room at level 0.
            for (float v : x) ASSERT_NEAR(v, level, 1e-5f * std::fabs(level) + 1e-7f);
        }
    }
}

TEST(LowPassFilter, SmoothsNoiseAndKeepsTheMean) {
    std::vector<float> x = noise(20000, 7);
    std::vector<float> scratch;
    double meanBefore = 0, varBefore = 0, meanAfter = 0, varAfter = 0;
    for (float v : x) meanBefore += v;
    meanBefore /= x.size();
    for (float v : x) varBefore += (v - meanBefore) * (v - meanBefore);
    lowPassFilter(x.data(), 500.0f, 50.0f, static_cast<int>(x.size()), scratch);
    for (float v : x) meanAfter += v;
    meanAfter /= x.size();
    for (float v : x) varAfter += (v - meanAfter) * (v - meanAfter);
    EXPECT_NEAR(meanAfter, meanBefore, 0.2);
    // White noise through a Gaussian of width sigma keeps 1 / (2 sigma sqrt(pi)) of its power.
    EXPECT_NEAR(varAfter / varBefore, 1.0 / (2.0 * 5.3001 * std::sqrt(M_PI)), 0.01);
}

TEST(LowPassFilter, ScratchIsReused) {
    std::vector<float> x = noise(5000, 3);
    std::vector<float> scratch;
    lowPassFilter(x.data(), 500.0f, 50.0f, 5000, scratch);
    const float* first = scratch.data();
    // A shorter signal in between must not make the buffer give up its storage; the pointer check
    // below would notice a new allocation.
    lowPassFilter(x.data(), 500.0f, 50.0f, 4000, scratch);
    lowPassFilter(x.data(), 500.0f, 50.0f, 5000, scratch);
    EXPECT_EQ(scratch.data(), first);
}

TEST(LowPassFilter, NothingToDoForNoSamplesOrAnUndefinedWidth) {
    std::vector<float> scratch;
    std::vector<float> x = {1.0f, 5.0f, -3.0f};
    lowPassFilter(x.data(), 500.0f, 50.0f, 0, scratch);
    // A NaN cutoff makes sigma NaN. Had it reached the samples, the comparison below would fail,
    // since NaN equals nothing.
    lowPassFilter(x.data(), std::nanf(""), 50.0f, 3, scratch);
    EXPECT_EQ(x, (std::vector<float>{1.0f, 5.0f, -3.0f}));
}

}  // namespace
}  // namespace mv

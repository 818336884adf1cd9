/*
 * Checks a real-input Fourier transform against signals whose spectra are known in closed form: a
 * cosine, a constant and a single impulse. Each transform works on the object's own buffers: a
 * test writes samples(), forward() fills spectrum(), and inverse() turns that spectrum back into
 * samples().
 */
#include "fourier/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace mv {
namespace {

struct CosineCase {
    std::size_t size;
    // Whole periods in the block, below size / 2: at size / 2 the cosine would reach amplitude x
    // size, which the expected value grants only to bin 0.
    std::size_t bin;
    float amplitude;
};

class RealFftCosine : public ::testing::TestWithParam<CosineCase> {};

// A cosine of whole periods puts amplitude x size / 2 into its own bin and nothing elsewhere;
// the inverse gives the samples back.
TEST_P(RealFftCosine, puts_a_cosine_into_its_bin_and_back) {
    const CosineCase c = GetParam();
    RealFft fft(c.size);
    ASSERT_EQ(fft.bins(), c.size / 2 + 1);
    std::vector<float> original(c.size);
    for (std::size_t i = 0; i < c.size; ++i) {
        original[i] = c.amplitude * static_cast<float>(std::cos(2.0 * std::numbers::pi *
                                                                static_cast<double>(c.bin * i) /
                                                                static_cast<double>(c.size)));
        fft.samples()[i] = original[i];
    }
    fft.forward();
    for (std::size_t k = 0; k < fft.bins(); ++k) {
        // Bin 0 has no mirrored negative frequency to share with, so it keeps the full sum: 3 x
        // 1024 = 3072, while bin 50 gets 2 x 1024 / 2 = 1024.
        const float expected =
            k == c.bin ? c.amplitude * static_cast<float>(c.size) * (c.bin == 0 ? 1.0f : 0.5f)
                       : 0.0f;
        EXPECT_NEAR(std::abs(fft.spectrum()[k]), expected, 1e-3f * c.amplitude * c.size) << k;
    }
    // The samples are compared without dividing by the size, so inverse() has to include that
    // scaling.
    fft.inverse();
    for (std::size_t i = 0; i < c.size; ++i) {
        EXPECT_NEAR(fft.samples()[i], original[i], 1e-4f * c.amplitude) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealFftCosine,
                         ::testing::Values(CosineCase{8, 1, 1.0f}, CosineCase{1024, 0, 3.0f},
                                           CosineCase{1024, 50, 2.0f},
                                           CosineCase{6000, 2999, 0.5f}));

TEST(RealFft, refuses_odd_and_tiny_sizes) {
    EXPECT_THROW(RealFft(7), std::bad_alloc);
    EXPECT_THROW(RealFft(0), std::bad_alloc);
}

// Plans are made from several threads at once; each object then transforms on its own.
TEST(RealFft, objects_made_and_used_on_several_threads_agree) {
    constexpr int kThreads = 4;
    std::vector<float> peak(kThreads, 0.0f);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &peak] {
            for (int round = 0; round < 20; ++round) {
                RealFft fft(512 + 2 * static_cast<std::size_t>(round));
                for (std::size_t i = 0; i < fft.size(); ++i) fft.samples()[i] = 1.0f;
                fft.forward();
                // Each thread writes only its own element of a vector already sized, so no lock is
                // needed; the last round's value, from size 550, remains.
                peak[static_cast<std::size_t>(t)] =
                    std::abs(fft.spectrum()[0]) / static_cast<float>(fft.size());
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (const float p : peak) EXPECT_NEAR(p, 1.0f, 1e-5f);
}

TEST(RealFft, moved_object_keeps_its_plans) {
    RealFft a(16);
    RealFft b = std::move(a);
    EXPECT_EQ(b.size(), 16u);
    EXPECT_EQ(a.size(), 0u);
    b.samples()[0] = 2.0f;
    b.forward();
    // An impulse at sample 0 has a flat spectrum, so bin 3 reads 2 like the others, provided the
    // samples not written here start at 0.
    EXPECT_NEAR(b.spectrum()[3].real(), 2.0f, 1e-6f);
}

}  // namespace
}  // namespace mv

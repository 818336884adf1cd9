#include "recording/low_pass_filter.h"

#include <cmath>
#include <cstring>
#include <new>

namespace mv {

namespace {

thread_local GaussianKernel tKernel;

void computeTable(GaussianKernel& k, float sigma, int m) {
    k.sigma = sigma;
    if (sigma >= 0.62f) {
        k.h[0] = 1.0f;
        const float twoSigmaSq = 2.0f * sigma * sigma;
        float tail = 0.0f;
        for (int i = 1; i <= m; ++i) {
            k.h[i] = static_cast<float>(
                std::exp(static_cast<double>(-static_cast<float>(i * i) / twoSigmaSq)));
            tail += k.h[i];
        }
        const float sum = k.h[0] + 2.0f * tail;
        for (int i = 0; i <= m; ++i) k.h[i] /= sum;
    } else {
        m = 1;
        k.h[1] = sigma * sigma / 2.0f;
        k.h[0] = 1.0f - 2.0f * k.h[1];
    }
    k.halfWidth = m;
}

// Output i near an edge, where some of its window lies outside the samples.
float edgeOutput(const float* x, int count, int i, const float* h, int m) {
    float acc = 0.0f;
    for (int j = i - m; j <= i + m; ++j) {
        const int d = j < i ? i - j : j - i;
        acc += x[(j >= 0 && j < count) ? j : i] * h[d];
    }
    return acc;
}

// Eight single-precision lanes (GCC and clang vector extension). On x86-64 processors with AVX2
// the filter's inner loop runs in a copy compiled for it (256-bit vectors), chosen at run time;
// elsewhere each vector is two SSE (or NEON) vectors. Either way each lane multiplies and adds
// on its own, in the same order, without fused multiply-add: the same sums to the bit.
typedef float Lanes __attribute__((vector_size(32)));

// Outputs [begin, end), whose windows lie inside the samples. Sixteen outputs are summed side
// by side in two vectors, each lane over j = i-m .. i+m in order, so every output keeps the
// order of its sum.
inline __attribute__((always_inline)) void interiorLoop(const float* x, float* y, int begin,
                                                        int end, const float* h, int m) {
    int i = begin;
    for (; i + 16 <= end; i += 16) {
        Lanes a0 = {}, a1 = {};
        for (int d = -m; d <= m; ++d) {
            const float w = h[d < 0 ? -d : d];
            const Lanes wv = {w, w, w, w, w, w, w, w};
            Lanes x0, x1;
            std::memcpy(&x0, x + i + d, sizeof x0);
            std::memcpy(&x1, x + i + d + 8, sizeof x1);
            a0 += x0 * wv;
            a1 += x1 * wv;
        }
        std::memcpy(y + i, &a0, sizeof a0);
        std::memcpy(y + i + 8, &a1, sizeof a1);
    }
    for (; i < end; ++i) {
        float acc = 0.0f;
        for (int d = -m; d <= m; ++d) acc += x[i + d] * h[d < 0 ? -d : d];
        y[i] = acc;
    }
}

void interiorPlain(const float* x, float* y, int begin, int end, const float* h, int m) {
    interiorLoop(x, y, begin, end, h, m);
}

#if defined(__x86_64__)
// Chosen by a test of the processor rather than by the loader (an ifunc), which runs before a
// sanitizer's runtime is ready.
__attribute__((target("avx2"))) void interiorAvx2(const float* x, float* y, int begin, int end,
                                                  const float* h, int m) {
    interiorLoop(x, y, begin, end, h, m);
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

void interiorOutputs(const float* x, float* y, int begin, int end, const float* h, int m) {
#if defined(__x86_64__)
    static const bool avx2 = hasAvx2();
    if (avx2) {
        interiorAvx2(x, y, begin, end, h, m);
        return;
    }
#endif
    interiorPlain(x, y, begin, end, h, m);
}

}  // namespace

const GaussianKernel& gaussianKernel(float cutoffHz, float intervalUs) {
    const float sigma =
        static_cast<float>(0.132505 / static_cast<double>(cutoffHz * intervalUs / 1000000.0f));
    if (std::isnan(sigma)) {
        tKernel = GaussianKernel{};
        tKernel.sigma = sigma;
        tKernel.h[0] = 1.0f;
        return tKernel;
    }
    if (sigma == tKernel.sigma) return tKernel;
    const float fourSigma = 4.0f * sigma;
    const int m = fourSigma < 1.0f     ? 1
                  : fourSigma >= 52.0f ? kMaxFilterHalfWidth
                                       : static_cast<int>(fourSigma);
    computeTable(tKernel, sigma, m);
    return tKernel;
}

bool lowPassFilter(float* samples, float cutoffHz, float intervalUs, int count,
                   std::vector<float>& scratch) {
    if (count <= 0) return true;
    const GaussianKernel& k = gaussianKernel(cutoffHz, intervalUs);
    const int m = k.halfWidth;
    if (m == 0) return true;
    if (scratch.size() < static_cast<size_t>(count)) {
        try {
            scratch.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    float* y = scratch.data();
    const int leftEnd = m < count ? m : count;  // outputs [0, leftEnd) touch the start
    const int rightBegin = count - m > leftEnd ? count - m : leftEnd;  // [rightBegin, count)
    for (int i = 0; i < leftEnd; ++i) y[i] = edgeOutput(samples, count, i, k.h, m);
    interiorOutputs(samples, y, leftEnd, rightBegin, k.h, m);
    for (int i = rightBegin; i < count; ++i) y[i] = edgeOutput(samples, count, i, k.h, m);
    std::memcpy(samples, y, static_cast<size_t>(count) * sizeof(float));
    return true;
}

}  // namespace mv

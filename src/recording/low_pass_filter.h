// Gaussian low-pass filter of a frame's current.
//
// The width in samples is sigma = 0.132505 / (cutoff × interval / 10^6); the half-width m =
// integer part of 4 sigma, limited to 1..52; below sigma 0.62 the three-point form (m = 1,
// h1 = sigma^2 / 2, h0 = 1 - 2 h1). The table is cached per thread and recomputed only when
// sigma changes, so a run pays for the exponentials once.
#pragma once

#include <vector>

namespace mv {

inline constexpr int kMaxFilterHalfWidth = 52;

struct GaussianKernel {
    float sigma = 0.0f;  // width (samples) the table was made for; 0 before the first table
    int halfWidth = 0;   // m: h[0..m] are valid and sum to 1 over -m..m
    float h[kMaxFilterHalfWidth + 1] = {};
};

// The calling thread's table for `cutoffHz` at a sample interval of `intervalUs`, recomputed
// only when sigma differs from the cached one. A sigma that is NaN gives a table of halfWidth 0.
const GaussianKernel& gaussianKernel(float cutoffHz, float intervalUs);

// Filters samples[0 .. count-1] in place: y[i] = sum over j = i-m .. i+m of x[k] × h[|j-i|],
// summed in that order in 32-bit reals, with k = j inside the samples and k = i outside them
// (the edges take the centre sample). Every output comes from the unfiltered input; `scratch`
// holds the outputs and grows to `count` on first use; if that fails the samples stay unfiltered
// and the result is false (the caller beeps), else true.
// Cost (2m + 1) multiply-adds per sample; the inner loop runs over 16 outputs at a time (in
// 256-bit vectors where the processor has AVX2).
bool lowPassFilter(float* samples, float cutoffHz, float intervalUs, int count,
                   std::vector<float>& scratch);

}  // namespace mv

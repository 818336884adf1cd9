// Robust noise of a trace: the median absolute deviation over the quiet samples, with the
// stretches around excursions (candidate events) left out and the estimate repeated until it
// settles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

inline constexpr double kMadToSd = 1.482602218505602;  // SD of Gaussian noise per MAD
inline constexpr float kExcursionSds = 4.0f;           // beyond this a sample is a candidate event

struct NoiseEstimate {
    float median = 0.0f;
    float sd = 0.0f;             // 1.4826 × MAD of the quiet samples
    std::vector<uint8_t> quiet;  // 1 where the sample counts as noise
    double quietFraction = 0.0;  // of all samples
    int iterations = 0;
};

// `values` at `sampleIntervalMs`. An excursion beyond kExcursionSds × sd from the median leaves
// out `beforeMs` before it and `afterMs` after it. At most 8 rounds; stops when the SD moves by
// less than 0.5 %. A trace without samples gives sd 0 and no quiet samples.
NoiseEstimate estimateNoise(const std::vector<float>& values, float sampleIntervalMs,
                            float beforeMs, float afterMs);

// 1 for every sample except those from `before` samples before to `after` samples after each
// sample further than `level` from `median`.
std::vector<uint8_t> quietMask(const std::vector<float>& values, float median, float level,
                               size_t before, size_t after);

// Median and 1.4826 × MAD of `values` where `mask` is 1 (every sample when `mask` is empty),
// from at most about two million evenly spaced samples. {0, 0} without samples.
struct RobustSpread {
    float median = 0.0f;
    float sd = 0.0f;
};
RobustSpread robustSpread(const std::vector<float>& values, const std::vector<uint8_t>& mask);

// Centre and SD of `values` where `mask` is 1 from one tail only: the points one and two SDs out
// on `side` (+1 above, -1 below), where a Gaussian leaves 15.9 % and 2.3 % of the samples beyond.
// Events that reach only the other side do not widen it. {0, 0} without samples.
RobustSpread tailSpread(const std::vector<float>& values, const std::vector<uint8_t>& mask,
                        int side);

// The SD of white noise on the current: robust spread of the current less its 5 ms running mean,
// over about 200,000 evenly spaced quiet samples.
float currentNoiseSd(const std::vector<float>& current, const std::vector<uint8_t>& quiet,
                     float sampleIntervalMs);

}  // namespace mv

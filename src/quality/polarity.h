// Which way the events of a recording go, from the excursions of the derivative: the onset of an
// event is its steepest part, so the excursions of its direction reach further beyond the noise
// than those of the decay that follows.
#pragma once

#include <vector>

#include "quality/noise_estimate.h"

namespace mv {

inline constexpr float kPolaritySds = 5.0f;  // excursions beyond this count

struct PolarityDecision {
    int sign = 0;             // -1 inward (falling current), +1 outward, 0 undecided
    double confidence = 0.0;  // |S- - S+| / (S- + S+), 0 .. 1
    int inwardRuns = 0;       // excursions below median - 5 SD
    int outwardRuns = 0;      // excursions above median + 5 SD
};

// Each run beyond kPolaritySds × noise.sd scores its peak in SDs less kPolaritySds; runs of one
// direction less than `mergeSamples` apart count as one (a long shallow excursion that the noise
// cuts into pieces is one excursion). S- and S+ are the scores of the two directions and the
// larger one wins. Fewer than 5 runs in all: undecided.
PolarityDecision decidePolarity(const std::vector<float>& derivative, const NoiseEstimate& noise,
                                int mergeSamples);

// "certain", "likely" or "uncertain" for a confidence of at least 0.5, 0.2, or below.
const char* confidenceWord(double confidence);

}  // namespace mv

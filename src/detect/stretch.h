// Detection's view of one frame's analysed stretch: the current I and the derivative D,
// addressed by frame position t from -200 (first lead-in sample) to N + 2047 (last look-ahead
// sample), N = frameSamples.
#pragma once

#include <algorithm>
#include <limits>

#include "recording/frame_traces.h"

namespace mv {

struct Stretch {
    const float* current = nullptr;     // I(t), pA; element 0 = the frame's first sample
    const float* derivative = nullptr;  // D(t), pA/ms
    int frameSamples = 0;               // N
    float dt = 0.0f;                    // sample interval, ms
    // Last position that holds a recorded sample; the positions after it only repeat it (the
    // stretch of the last frame reaches past the end of the data).
    int lastData = std::numeric_limits<int>::max();

    static constexpr int first() { return -kLeadIn; }
    int last() const { return frameSamples + kLookAhead - 1; }
    int end() const { return frameSamples + kLookAhead; }  // one past the last position
    bool inFrame(int t) const { return t > 0 && t < frameSamples; }
};

// Mean of I over positions from .. to (both included), cut to the stretch; 0 for a window that
// holds no sample. Summed in double and held as a 32-bit real, like every level of detection.
// Cost: one pass over the window.
inline float meanCurrent(const Stretch& x, int from, int to) {
    from = std::max(from, Stretch::first());
    to = std::min(to, x.last());
    if (to < from) return 0.0f;
    double sum = 0.0;
    for (int t = from; t <= to; ++t) sum += x.current[t];
    return static_cast<float>(sum / (to - from + 1));
}

}  // namespace mv

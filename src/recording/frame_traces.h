// One frame's analysed stretch: the current in pA and its derivative in pA/ms, each with 200
// samples of lead-in before the frame and 2048 of look-ahead after it.
//
// Index i of `current` and `derivative` is stretch position i; the views `currentAt` and
// `derivativeAt` point at the frame's first sample, so they are indexed by frame position from
// -200 to frameSamples + 2047. Allocated once per file; nothing is allocated per frame.
#pragma once

#include <limits>
#include <vector>

namespace mv {

inline constexpr int kLeadIn = 200;
inline constexpr int kLookAhead = 2048;
inline constexpr int kStretchExtra = kLeadIn + kLookAhead;  // 2248

struct FrameTraces {
    std::vector<float> current;
    std::vector<float> derivative;
    float* currentAt = nullptr;
    float* derivativeAt = nullptr;
    // Stretch positions [realBegin, realEnd) hold samples of the recording; the others repeat
    // the nearest of them. Set by ReadFrame; allocate() marks the whole stretch as real.
    int realBegin = 0;
    int realEnd = std::numeric_limits<int>::max();

    // Scratch of ReadFrame: raw bytes of the file and the filter's output. Sized by the first
    // ReadFrame of a file and reused by the following ones; their content means nothing between
    // calls.
    std::vector<unsigned char> readBuffer;
    std::vector<float> filterBuffer;
    std::vector<float> humBuffer;  // a block of the hum notches with its warm-up

    // Sizes both traces to `readSamples` zeros and sets the views.
    void allocate(int readSamples) {
        current.assign(static_cast<size_t>(readSamples), 0.0f);
        derivative.assign(static_cast<size_t>(readSamples), 0.0f);
        currentAt = current.data() + kLeadIn;
        derivativeAt = derivative.data() + kLeadIn;
        realBegin = 0;
        realEnd = readSamples;
    }
};

}  // namespace mv

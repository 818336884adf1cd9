// The samples of a recording around chosen positions only, read through the opened recording:
// what the average event needs of a long recording without holding the whole trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "recording/recording.h"

namespace mv {

class StretchSource final : public SampleSource {
  public:
    int64_t size() const override { return total_; }
    const float* span(int64_t from, int64_t count) const override;

    // Reads the samples (pA, as the run reads them: a sample that is not finite as the last
    // finite one before it) of the analysed channel from `before` samples ahead of each position
    // to `after` samples past it (overlapping stretches merged, clipped to the recording).
    // Throws std::bad_alloc when a stretch cannot be had.
    void read(const Recording& recording, const std::vector<int64_t>& positions, int64_t before,
              int64_t after);

  private:
    int64_t total_ = 0;
    std::vector<int64_t> starts_;             // first position of each stretch, increasing
    std::vector<std::vector<float>> blocks_;  // its samples
};

}  // namespace mv

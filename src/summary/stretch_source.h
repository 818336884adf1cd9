// The samples of a recording around chosen positions only, read straight from the file: what the
// average event needs of a long recording without holding the whole trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/recording_trace.h"

namespace mv {

class StretchSource final : public SampleSource {
  public:
    int64_t size() const override { return total_; }
    const float* span(int64_t from, int64_t count) const override;

    // Reads the raw samples (pA, as stored) of the analysed channel from `before` samples ahead
    // of each position to `after` samples past it (overlapping stretches merged, clipped to the
    // recording). False with `error` set when the file cannot be read.
    bool read(const std::string& path, const SampleLayout& layout,
              const std::vector<int64_t>& positions, int64_t before, int64_t after,
              std::string& error);

  private:
    int64_t total_ = 0;
    std::vector<int64_t> starts_;             // first position of each stretch, increasing
    std::vector<std::vector<float>> blocks_;  // its samples
};

}  // namespace mv

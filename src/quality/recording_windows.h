// The samples of a recording read on demand through the opened recording, a window at a time:
// what the average event needs of a recording of any length, in a fixed amount of memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "quality/average_event.h"
#include "recording/recording.h"

namespace mv {

class RecordingWindows final : public SampleSource {
  public:
    // Reads `recording` (kept by reference: it must outlive this source) in windows reaching
    // `margin` samples either side of the stretch asked for, so that neighbouring requests are
    // served from the same read.
    RecordingWindows(const Recording& recording, int64_t margin);

    int64_t size() const override { return total_; }
    // The pointer stays valid until two more windows have been read: a caller may hold the
    // span of one request while it makes the next.
    const float* span(int64_t from, int64_t count) const override;

  private:
    struct Slot {
        int64_t first = 0;
        std::vector<float> values;
        uint64_t used = 0;
    };
    const Recording& recording_;
    int64_t margin_ = 0;
    int64_t total_ = 0;
    mutable std::array<Slot, 2> slots_;
    mutable uint64_t clock_ = 0;
    mutable std::vector<unsigned char> buffer_;
};

}  // namespace mv

/*
 * Serves stretches of samples from two cached windows, reading a wider window from the recording
 * when neither holds the stretch. The slots, clock and read buffer change inside a const method
 * without a lock, so one object must not be shared between threads.
 */
#include "quality/recording_windows.h"

#include <algorithm>

namespace mv {

RecordingWindows::RecordingWindows(const Recording& recording, int64_t margin)
    : recording_(recording), margin_(std::max<int64_t>(margin, 0)),
      total_(recording.sampleCount()) {}

const float* RecordingWindows::span(int64_t from, int64_t count) const {
    if (from < 0 || count < 0 || from + count > total_) return nullptr;
    for (Slot& s : slots_) {
        if (from >= s.first && from + count <= s.first + static_cast<int64_t>(s.values.size())) {
            s.used = ++clock_;
            return s.values.data() + (from - s.first);
        }
    }
    // The slot used longest ago is overwritten, which leaves the span handed out last intact.
    Slot& s = slots_[0].used <= slots_[1].used ? slots_[0] : slots_[1];
    const int64_t first = std::max<int64_t>(0, from - margin_);
    const int64_t end = std::min(total_, from + count + margin_);
    s.first = first;
    s.values.resize(static_cast<size_t>(end - first));
    const int got =
        recording_.readSamples(first, static_cast<int>(end - first), s.values.data(), buffer_);
    // Trimming to what was really read keeps later lookups from matching samples that never
    // arrived; a failed read leaves the slot empty.
    s.values.resize(static_cast<size_t>(std::max(got, 0)));  // a file that ends early
    s.used = ++clock_;
    if (from + count > first + static_cast<int64_t>(s.values.size())) return nullptr;
    return s.values.data() + (from - first);
}

}  // namespace mv

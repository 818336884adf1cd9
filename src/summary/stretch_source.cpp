/*
 * Holds separate blocks of samples around given positions and hands out pointers into them. read()
 * must come first; span() then finds a block by its start.
 */
#include "summary/stretch_source.h"

#include <algorithm>
#include <utility>

namespace mv {

// Null unless one block holds the whole range. The pointer lasts until the next read().
const float* StretchSource::span(int64_t from, int64_t count) const {
    if (from < 0 || count < 0 || from + count > total_) return nullptr;
    // Finds the first start past `from`; the block before it is the candidate.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), from);
    if (it == starts_.begin()) return nullptr;
    const auto k = static_cast<size_t>(it - starts_.begin() - 1);
    const int64_t offset = from - starts_[k];
    if (offset + count > static_cast<int64_t>(blocks_[k].size())) return nullptr;
    return blocks_[k].data() + offset;
}

void StretchSource::read(const Recording& recording, const std::vector<int64_t>& positions,
                         int64_t before, int64_t after) {
    total_ = recording.sampleCount();
    starts_.clear();
    blocks_.clear();
    std::vector<int64_t> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    std::vector<unsigned char> buffer;
    size_t i = 0;
    while (i < sorted.size()) {
        const int64_t from = std::max<int64_t>(sorted[i] - before, 0);
        int64_t to = std::min(sorted[i] + after + 1, total_);
        // Overlapping or touching stretches become one block, so a span across them is contiguous.
        // With 10 before and 20 after, positions 100 and 125 give samples 90 to 145.
        for (++i; i < sorted.size() && sorted[i] - before <= to; ++i) {
            to = std::min(sorted[i] + after + 1, total_);
        }
        if (to <= from) continue;
        std::vector<float> block(static_cast<size_t>(to - from));
        const int got =
            recording.readSamples(from, static_cast<int>(to - from), block.data(), buffer);
        block.resize(static_cast<size_t>(std::max(got, 0)));  // a file that ends early
        starts_.push_back(from);
        blocks_.push_back(std::move(block));
    }
}

}  // namespace mv

#include "summary/stretch_source.h"

#include <algorithm>
#include <fstream>

namespace mv {

const float* StretchSource::span(int64_t from, int64_t count) const {
    if (from < 0 || count < 0 || from + count > total_) return nullptr;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), from);
    if (it == starts_.begin()) return nullptr;
    const auto k = static_cast<size_t>(it - starts_.begin() - 1);
    const int64_t offset = from - starts_[k];
    if (offset + count > static_cast<int64_t>(blocks_[k].size())) return nullptr;
    return blocks_[k].data() + offset;
}

bool StretchSource::read(const std::string& path, const SampleLayout& layout,
                         const std::vector<int64_t>& positions, int64_t before, int64_t after,
                         std::string& error) {
    total_ = layout.channelSamples;
    starts_.clear();
    blocks_.clear();
    std::vector<int64_t> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read again for the average event";
        return false;
    }
    const int64_t width = layout.real ? 4 : 2;
    const int64_t stride = width * layout.channels;
    size_t i = 0;
    while (i < sorted.size()) {
        const int64_t from = std::max<int64_t>(sorted[i] - before, 0);
        int64_t to = std::min(sorted[i] + after + 1, total_);
        for (++i; i < sorted.size() && sorted[i] - before <= to; ++i) {
            to = std::min(sorted[i] + after + 1, total_);
        }
        if (to <= from) continue;
        std::string bytes(static_cast<size_t>((to - from) * stride), '\0');
        in.seekg(layout.dataStart + from * stride);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        in.clear();
        SampleLayout part = layout;
        part.dataStart = 0;
        part.channelSamples = to - from;
        starts_.push_back(from);
        blocks_.push_back(decodeChannel(bytes, part));
    }
    return true;
}

}  // namespace mv

#include "summary/stretch_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read again for the average event";
        return false;
    }
    const int64_t width = layout.real ? 4 : 2;
    const int64_t stride = width * layout.channels;
    std::string bytes;
    size_t i = 0;
    while (i < sorted.size()) {
        const int64_t from = std::max<int64_t>(sorted[i] - before, 0);
        int64_t to = std::min(sorted[i] + after + 1, total_);
        for (++i; i < sorted.size() && sorted[i] - before <= to; ++i) {
            to = std::min(sorted[i] + after + 1, total_);
        }
        if (to <= from) continue;
        bytes.resize(static_cast<size_t>((to - from) * stride));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(
                fd, bytes.data() + got, bytes.size() - got,
                static_cast<off_t>(layout.dataStart + from * stride) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        SampleLayout part = layout;
        part.dataStart = 0;
        part.channelSamples = to - from;
        starts_.push_back(from);
        blocks_.push_back(decodeChannel(bytes, part));
    }
    ::close(fd);
    return true;
}

}  // namespace mv

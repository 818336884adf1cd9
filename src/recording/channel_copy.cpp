/*
 * Copies a recording's file while adding the patches' values to samples of one channel; other
 * bytes pass through unchanged. writePatchedCopy streams the file block by block, addToBlock finds
 * the patches that overlap a block, and addSample rewrites single samples in their stored format.
 * Patches must be sorted by their first position, because the search stops at the first one
 * starting beyond the block.
 */
#include "recording/channel_copy.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "base/little_endian.h"
#include "platform/atomic_file.h"
#include "recording/sample_layout.h"

namespace mv {

namespace {

constexpr int64_t kBlockScans = 1 << 16;  // scans of the data section a block holds

void addSample(unsigned char* p, const SampleLayout& layout, float add) {
    uint32_t bits;
    if (layout.real) {
        const float v = loadF32(p) + add;
        std::memcpy(&bits, &v, 4);
    } else {
        // The added value becomes counts through the scale alone, as an offset cancels out in a
        // difference. With a scale of 0.5, adding 1.3 to 100 gives 102.6, stored as 103. Clamping
        // keeps a large sum from wrapping to the other sign.
        const double counts = std::round(loadI16(p) + static_cast<double>(add) / layout.adcScale);
        bits = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0)));
    }
    const int width = layout.real ? 4 : 2;
    // Writes the low byte first whatever the machine's byte order.
    for (int b = 0; b < width; ++b) p[b] = static_cast<unsigned char>(bits >> (8 * b));
}

// Adds the patches' values for channel positions [first, first + scans) to `block`, which holds
// those scans; `next` is the first patch that may still reach them and moves on past the
// patches that end before the block does.
void addToBlock(std::vector<unsigned char>& block, int64_t first, int64_t scans,
                const SampleLayout& layout, const std::vector<ChannelPatch>& patches,
                size_t& next) {
    const int64_t stride = (layout.real ? 4 : 2) * static_cast<int64_t>(layout.channels);
    const int64_t end = first + scans;
    for (size_t k = next; k < patches.size(); ++k) {
        const ChannelPatch& patch = patches[k];
        const auto from = static_cast<int64_t>(patch.first);
        const int64_t to = from + static_cast<int64_t>(patch.values.size());
        if (from >= end) break;
        for (int64_t i = std::max(from, first); i < std::min(to, end); ++i) {
            const float add = patch.values[static_cast<size_t>(i - from)];
            // Skipping zeros leaves those samples' bytes exactly as stored.
            if (add != 0.0f) addSample(block.data() + (i - first) * stride, layout, add);
        }
        // A patch reaching into the next block holds next in place. One of 1000 values from 65000
        // puts 536 into the first block of 65536 scans and the rest into the second.
        if (to <= end && k == next) ++next;
    }
}

}  // namespace

bool writePatchedCopy(const Recording& recording, const std::vector<ChannelPatch>& patches,
                      const std::string& path, std::string& error) {
    // Opened before the output, so an unreadable recording creates no copy.
    std::ifstream in(recording.path(), std::ios::binary);
    if (!in) {
        error = "cannot read " + recording.path();
        return false;
    }
    std::optional<OutputFile> out = createOutputFile(path);
    if (!out) {
        error = "cannot write the temporary copy " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    const SampleLayout layout = sampleLayoutOf(recording);
    const int64_t stride = (layout.real ? 4 : 2) * static_cast<int64_t>(layout.channels);
    std::vector<unsigned char> block;
    // The bytes before the data section, then the data in whole scans, then whatever follows.
    auto copy = [&](int64_t bytes) {
        block.resize(static_cast<size_t>(bytes));
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(bytes));
        // Shrinks the block to the bytes actually read, so a short read never writes stale bytes.
        block.resize(static_cast<size_t>(in.gcount()));
        return static_cast<int64_t>(block.size());
    };
    int64_t got = copy(layout.dataStart);
    writeBytes(*out, block.data(), block.size());
    size_t next = 0;
    for (int64_t scan = 0; got > 0 && scan < layout.channelSamples; scan += kBlockScans) {
        const int64_t scans = std::min(kBlockScans, layout.channelSamples - scan);
        got = copy(scans * stride);
        // The division leaves out a scan cut off by the end of the file: it is copied but not
        // patched.
        addToBlock(block, scan, got / stride, layout, patches, next);
        writeBytes(*out, block.data(), block.size());
    }
    while (got > 0 && in) {
        got = copy(kBlockScans * stride);
        writeBytes(*out, block.data(), block.size());
    }
    // Reaching the end of the file sets other flags and is the normal way out; bad() reports a
    // real read error.
    if (in.bad()) {
        abandonOutputFile(*out);
        error = "cannot read " + recording.path();
        return false;
    }
    if (!commitOutputFile(*out)) {
        error = "cannot write the temporary copy " + path + " (" + std::strerror(out->error) + ")";
        return false;
    }
    return true;
}

}  // namespace mv

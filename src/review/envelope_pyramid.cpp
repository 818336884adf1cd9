/*
 * Reduces a recording to levels of interleaved minimum and maximum pairs, and answers drawing
 * requests from those levels alone. buildEnvelope reads the samples in chunks to fill the finest
 * level, then derives each coarser level from the one just finished. envelopeColumns picks one
 * level by column width and merges the blocks that each column touches. Both sides rely on the
 * same layout: block k has its minimum at 2k and its maximum at 2k + 1, and blocks grow by a
 * factor of four per level.
 */
#include "review/envelope_pyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv {

std::size_t EnvelopePyramid::bytes() const {
    std::size_t n = 0;
    for (const auto& level : levels) n += level.capacity() * sizeof(float);
    return n;
}

EnvelopePyramid buildEnvelope(const Recording& recording) {
    EnvelopePyramid p;
    p.samples = std::max<int64_t>(recording.sampleCount(), 0);
    // Rounds up so that a partial last block gets its own pair: 1000 samples make 16 blocks, the
    // last covering 40 samples.
    const int64_t blocks = (p.samples + kEnvelopeBlock - 1) / kEnvelopeBlock;
    std::vector<float> base(static_cast<std::size_t>(blocks) * 2);
    // A whole number of blocks, so each chunk starts on a block boundary and no block is split
    // between two reads.
    constexpr int kChunk = kEnvelopeBlock * 4096;
    std::vector<float> values(kChunk);
    std::vector<unsigned char> buffer;
    for (int64_t first = 0; first < p.samples; first += kChunk) {
        const int count = static_cast<int>(std::min<int64_t>(kChunk, p.samples - first));
        int got = recording.readSamples(first, count, values.data(), buffer);
        // A chunk that yields nothing is drawn as a flat zero, which also gives the fill below a
        // value to repeat.
        if (got <= 0) {
            got = 1;
            values[0] = 0.0f;
        }
        // After a short read the last value is repeated to the end of the chunk, so later blocks
        // hold no leftovers of the previous chunk.
        for (int i = got; i < count; ++i) values[static_cast<std::size_t>(i)] = values[got - 1];
        for (int b = 0; b * kEnvelopeBlock < count; ++b) {
            const auto begin = values.begin() + b * kEnvelopeBlock;
            const auto end = values.begin() + std::min(count, (b + 1) * kEnvelopeBlock);
            const auto [lo, hi] = std::minmax_element(begin, end);
            const auto k = static_cast<std::size_t>(first / kEnvelopeBlock + b) * 2;
            base[k] = *lo;
            base[k + 1] = *hi;
        }
    }
    p.levels.push_back(std::move(base));
    // Stops once a level has at most four blocks. With 16 blocks at the base, one further level of
    // 4 is added.
    while (p.levels.back().size() > 2 * 4) {
        // This reference is good only until the push_back at the end of the round, which may move
        // the vectors; each round takes it anew.
        const std::vector<float>& below = p.levels.back();
        const std::size_t n = below.size() / 2;
        std::vector<float> level(((n + 3) / 4) * 2);
        for (std::size_t j = 0; j < level.size() / 2; ++j) {
            float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
            for (std::size_t i = j * 4; i < std::min(n, j * 4 + 4); ++i) {
                lo = std::min(lo, below[2 * i]);
                hi = std::max(hi, below[2 * i + 1]);
            }
            level[2 * j] = lo;
            level[2 * j + 1] = hi;
        }
        p.levels.push_back(std::move(level));
    }
    return p;
}

void envelopeColumns(const EnvelopePyramid& p, double first, double last, int columns,
                     std::vector<float>& lo, std::vector<float>& hi) {
    lo.assign(static_cast<std::size_t>(std::max(columns, 0)), 1.0f);
    hi.assign(lo.size(), 0.0f);
    if (columns <= 0 || last <= first || p.levels.empty()) return;
    const double perColumn = (last - first) / columns;
    std::size_t level = 0;
    double block = kEnvelopeBlock;
    // With 1000 samples per column, blocks grow from 64 to 256 and stop there, as 1024 would be
    // wider than a column.
    while (level + 1 < p.levels.size() && block * 4 <= perColumn) {
        ++level;
        block *= 4;
    }
    const std::vector<float>& v = p.levels[level];
    const auto blocks = static_cast<int64_t>(v.size() / 2);
    for (int c = 0; c < columns; ++c) {
        const double a = first + c * perColumn, b = a + perColumn;
        // Rounding outwards takes in blocks that the column only partly covers. At block size 64,
        // a column over samples 100 to 150 reads blocks 1 and 2, that is samples 64 to 191.
        int64_t from = static_cast<int64_t>(std::floor(std::max(a, 0.0) / block));
        int64_t to =
            static_cast<int64_t>(std::ceil(std::min(b, static_cast<double>(p.samples)) / block));
        from = std::max<int64_t>(from, 0);
        to = std::min(to, blocks);
        float l = std::numeric_limits<float>::max(), h = std::numeric_limits<float>::lowest();
        for (int64_t k = from; k < to; ++k) {
            l = std::min(l, v[static_cast<std::size_t>(2 * k)]);
            h = std::max(h, v[static_cast<std::size_t>(2 * k + 1)]);
        }
        // Without a block the column keeps the 1 and 0 set at the start, whose reversed order
        // marks it as empty.
        if (from < to) {
            lo[static_cast<std::size_t>(c)] = l;
            hi[static_cast<std::size_t>(c)] = h;
        }
    }
}

}  // namespace mv

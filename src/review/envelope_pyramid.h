// The min/max envelope of a whole recording at several resolutions, built once in one pass, so
// that an overview of any stretch is drawn without reading the samples again. Level 0 holds the
// minimum and maximum of each block of kEnvelopeBlock samples, each further level of four blocks
// of the level below; together about 8 % of the bytes of 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

#include "recording/recording.h"

namespace mv {

inline constexpr int kEnvelopeBlock = 64;

struct EnvelopePyramid {
    int64_t samples = 0;
    // levels[k]: minimum and maximum of blocks of kEnvelopeBlock x 4^k samples, interleaved
    // (min, max, min, max, ...).
    std::vector<std::vector<float>> levels;

    // Bytes held.
    std::size_t bytes() const;
};

// Reads every sample of the analysed channel once (in user units).
EnvelopePyramid buildEnvelope(const Recording& recording);

// The envelope of samples [first, last) in `columns` columns: lo[c] and hi[c] over the samples
// of column c, from the coarsest level whose blocks are not wider than a column (level 0 for
// narrower columns, which may widen them to one block). A column without samples gets lo > hi.
void envelopeColumns(const EnvelopePyramid& pyramid, double first, double last, int columns,
                     std::vector<float>& lo, std::vector<float>& hi);

}  // namespace mv

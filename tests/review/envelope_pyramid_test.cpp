// The overview's min/max pyramid against the samples themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "recording/recording.h"
#include "review/envelope_pyramid.h"
#include "support/example_recordings.h"
#include "support/temp_dir.h"
#include "synth/synthetic_events.h"

namespace mv::test {
namespace {

// Compares the minimum and maximum that the envelope gives per column with those searched directly
// in the raw samples. The test writes a synthetic recording into a temporary folder, reads it back
// whole, builds the pyramid from it and asks for the columns of one span, given as sample
// positions that may be fractions. A column may reach wider than its samples but never narrower;
// equality is asked only of a single column over the whole recording.
struct Span {
    double first, last;
    int columns;
};

class EnvelopePyramidTest : public ::testing::TestWithParam<Span> {};

TEST_P(EnvelopePyramidTest, ColumnsHoldTheExtremesOfTheirSamples) {
    TempDir dir;
    SyntheticTrace trace = gapFreeExample();
    trace.sampleCount = 100003;  // a last block that is not full
    const std::string path = dir.file("env.abf");
    ASSERT_TRUE(writeExample(path, trace));
    RecordingOpenError error;
    auto rec = Recording::open(path, error);
    ASSERT_TRUE(rec);
    std::vector<float> samples(static_cast<size_t>(rec->sampleCount()));
    std::vector<unsigned char> buffer;
    ASSERT_EQ(rec->readSamples(0, static_cast<int>(samples.size()), samples.data(), buffer),
              static_cast<int>(samples.size()));
    const EnvelopePyramid p = buildEnvelope(*rec);
    // The limit is strict: 100003 samples take 200006 bytes at two bytes a sample, so the pyramid
    // has to stay below 20000 bytes.
    EXPECT_LT(p.bytes(), samples.size() * 2 / 10);  // under a tenth of the 16-bit data

    const Span span = GetParam();
    std::vector<float> lo, hi;
    envelopeColumns(p, span.first, span.last, span.columns, lo, hi);
    const double per = (span.last - span.first) / span.columns;
    for (int c = 0; c < span.columns; ++c) {
        // Both ends are cut to whole samples: with 7 columns over 100003 samples, column 1 runs
        // from 14286 up to, but without, 28572.
        const auto a = static_cast<int64_t>(span.first + c * per);
        const auto b = std::min<int64_t>(static_cast<int64_t>(span.first + (c + 1) * per),
                                         static_cast<int64_t>(samples.size()));
        // For an empty range minmax_element returns its end, which must not be dereferenced.
        if (a >= b) continue;
        const auto [mn, mx] = std::minmax_element(samples.begin() + a, samples.begin() + b);
        // The column covers at least its samples (whole blocks may widen it).
        EXPECT_LE(lo[static_cast<size_t>(c)], *mn) << c;
        EXPECT_GE(hi[static_cast<size_t>(c)], *mx) << c;
    }
    // Over the whole recording the envelope's extremes are the recording's.
    envelopeColumns(p, 0, static_cast<double>(samples.size()), 1, lo, hi);
    EXPECT_EQ(lo[0], *std::min_element(samples.begin(), samples.end()));
    EXPECT_EQ(hi[0], *std::max_element(samples.begin(), samples.end()));
}

// The column widths run from 1.67 samples (500 / 300) to about 14286 (100003 / 7), and three spans
// end in the last block.
INSTANTIATE_TEST_SUITE_P(Spans, EnvelopePyramidTest,
                         ::testing::Values(Span{0, 100003, 800}, Span{0, 100003, 7},
                                           Span{1000, 1500, 300}, Span{99000, 100003, 50},
                                           Span{5000.5, 65000.25, 1000}));

}  // namespace
}  // namespace mv::test

// ReadFrame on synthetic recordings whose samples are known by construction.
#include "recording/frame_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "recording/time_axis.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// Default scale: one count is 10 / 0.01 / 32768 pA; values that are whole counts survive the
// int16 storage exactly.
const float kCount = 10.0f / 0.01f / 32768.0f;

float countValue(int64_t i) {
    return static_cast<float>((i * 37) % 2001 - 1000) * kCount;
}

std::vector<float> counts(int n, int64_t start = 0) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = countValue(start + i);
    return v;
}

// An opened recording with plain reading: no baseline shift, no filter.
struct Opened {
    test::TempDir dir;
    std::string path;
    DetectParams p;
    std::optional<Recording> r;
    FrameGeometry g;
    AbfHeader h;
    FrameTraces t;
    test::RecordingHost host;

    explicit Opened(const SyntheticAbf& rec, int32_t frameLength = 2048) {
        path = dir.file("rec.abf");
        EXPECT_TRUE(writeSyntheticAbf(path, rec));
        p.frameLength = frameLength;
        p.autoShiftBaseline = 'N';
        p.filterHz = 0.0f;
        r = examineRecording(p, path, host, &g);
        EXPECT_TRUE(r);
        if (r) h = r->header();
        t.allocate(g.readSamples);
    }
    int end() const { return g.frameSamples + kLookAhead; }  // one past the last position
};

TEST(ReadFrame, SamplesLeadInAndLookAheadOfEachFrame) {
    Opened o(singleChannelRecording(counts(10000), 50.0f), 2048);
    ASSERT_EQ(o.g.frameCount, 5);
    for (int n = 2; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ReadFrame(*o.r, o.g, o.p, n, o.t);
        const int64_t start = static_cast<int64_t>(n - 1) * 2048;
        for (int i = -200; i < o.end(); ++i) {
            const int64_t sample = start + i;
            const float expected = countValue(std::min<int64_t>(sample, 9999));
            ASSERT_EQ(o.t.currentAt[i], expected) << i;
        }
    }
}

TEST(ReadFrame, FrameOneLeadInTakesTheFirstSample) {
    Opened o(singleChannelRecording(counts(5000, 3), 50.0f));
    ReadFrame(*o.r, o.g, o.p, 1, o.t);
    for (int i = -200; i < 0; ++i) ASSERT_EQ(o.t.currentAt[i], countValue(3)) << i;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(o.t.currentAt[i], countValue(3 + i));
}

// Frame 1's lead-in is never read from before the data section. With a short header and eight
// channels it would start 3200 bytes before the data, that is before the start of the file,
// and a read from there would fail and leave the whole first frame blank.
TEST(ReadFrame, FrameOneOfAManyChannelFileWithAShortHeader) {
    SyntheticAbf rec;
    rec.fileVersion = 1.3f;  // data at byte 2048
    rec.samplingSeq.clear();
    for (int16_t c = 0; c < 8; ++c) {
        rec.samplingSeq.push_back(c);
        rec.samples.push_back(c == 0 ? counts(5000, 3) : std::vector<float>(5000, 100.0f * kCount));
    }
    Opened o(rec);
    ASSERT_EQ(o.h.headerBytes, 2048);
    o.p.autoShiftBaseline = 'Y';
    ReadFrame(*o.r, o.g, o.p, 1, o.t);
    float sum = 0.0f;
    for (int i = 0; i < 20; ++i) sum += countValue(3 + i);
    const float b = sum / 20.0f;
    for (int i = -200; i < 0; ++i) ASSERT_EQ(o.t.currentAt[i], countValue(3) - b) << i;
    for (int i = 0; i < 4000; ++i) ASSERT_NEAR(o.t.currentAt[i], countValue(3 + i) - b, 1e-4f) << i;
}

TEST(ReadFrame, BaselineShiftMakesTheFirstTwentySamplesAverageZero) {
    std::vector<float> pA = counts(6000);
    for (float& v : pA) v += 300.0f * kCount;  // a holding current
    Opened o(singleChannelRecording(pA, 50.0f));
    o.p.autoShiftBaseline = 'Y';
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        ReadFrame(*o.r, o.g, o.p, n, o.t);
        const int start = (n - 1) * 2048;
        float sum = 0.0f, shifted = 0.0f;
        for (int i = 0; i < 20; ++i) {
            sum += pA[static_cast<std::size_t>(start + i)];
            shifted += o.t.currentAt[i];
        }
        EXPECT_NEAR(shifted / 20.0f, 0.0f, 1e-4f);
        const float b = sum / 20.0f;
        // The whole stretch moves by the same amount, look-ahead included.
        for (int i = n == 1 ? 0 : -200; i < std::min(6000 - start, o.end()); ++i) {
            ASSERT_NEAR(o.t.currentAt[i], pA[static_cast<std::size_t>(start + i)] - b, 1e-4f);
        }
    }
}

// Past the data the last sample is repeated, scaled and shifted, not raw 0: the current does
// not jump to the offset at the end of the recording.
TEST(ReadFrame, PositionsPastTheDataRepeatTheLastSample) {
    SyntheticAbf rec = singleChannelRecording(counts(3000), 50.0f);
    rec.adc[0].instrumentOffset = -12.5f;
    for (float& v : rec.samples[0]) v += -12.5f;
    Opened o(rec);
    ReadFrame(*o.r, o.g, o.p, 2, o.t);  // samples 1848 .. 6143; 3000 and on are missing
    const float last = o.t.currentAt[3000 - 2048 - 1];
    EXPECT_NEAR(last, countValue(2999) - 12.5f, 1e-5f);
    for (int i = 3000 - 2048; i < o.end(); ++i) ASSERT_EQ(o.t.currentAt[i], last) << i;
    EXPECT_EQ(o.t.realBegin, 0);
    EXPECT_EQ(o.t.realEnd, kLeadIn + 3000 - 2048);
    // With the baseline shift the repeated value is shifted with the rest.
    o.p.autoShiftBaseline = 'Y';
    ReadFrame(*o.r, o.g, o.p, 2, o.t);
    float sum = 0.0f;
    for (int i = 0; i < 20; ++i) sum += countValue(2048 + i) - 12.5f;
    for (int i = 3000 - 2048; i < o.end(); ++i) {
        ASSERT_NEAR(o.t.currentAt[i], countValue(2999) - 12.5f - sum / 20.0f, 1e-4f) << i;
    }
}

// With frames shorter than the lead-in, frame 2's lead-in starts before the data: those
// positions repeat the first sample, as frame 1's lead-in does, instead of holding raw 0.
TEST(ReadFrame, LeadInBeforeTheDataRepeatsTheFirstSample) {
    SyntheticAbf rec = singleChannelRecording(counts(3000, 5), 50.0f);
    rec.adc[0].instrumentOffset = 40.0f;
    for (float& v : rec.samples[0]) v += 40.0f;
    Opened o(rec, 64);
    ASSERT_EQ(o.g.frameSamples, 64);
    ReadFrame(*o.r, o.g, o.p, 2, o.t);  // positions -200 .. -65 lie before the data
    for (int i = -200; i < -64; ++i) ASSERT_EQ(o.t.currentAt[i], o.t.currentAt[-64]) << i;
    EXPECT_NEAR(o.t.currentAt[-64], countValue(5) + 40.0f, 1e-4f);
    for (int i = -64; i < 100; ++i) {
        ASSERT_NEAR(o.t.currentAt[i], countValue(5 + 64 + i) + 40.0f, 1e-4f) << i;
    }
    EXPECT_EQ(o.t.realBegin, kLeadIn - 64);
}

// Tags and other sections after the samples are never read as current.
TEST(ReadFrame, ReadsStopAtTheEndOfTheDataSection) {
    SyntheticAbf rec = singleChannelRecording(counts(3000), 50.0f);
    rec.trailingBytes = 4000;  // 0x55 bytes: 21845 counts if they were read
    Opened o(rec);
    ReadFrame(*o.r, o.g, o.p, 2, o.t);
    for (int i = 3000 - 2048; i < o.end(); ++i) ASSERT_EQ(o.t.currentAt[i], countValue(2999)) << i;
}

TEST(ReadFrame, MultiChannelReadsOnlyTheFirstSampledChannel) {
    SyntheticAbf rec;
    rec.operationMode = kAbfEpisodic;
    rec.sweepSamples = 3000;
    rec.samplingSeq = {1, 0, 2};
    rec.samples = {counts(9000), std::vector<float>(9000, 500.0f * kCount),
                   std::vector<float>(9000, -700.0f * kCount)};
    rec.trailingBytes = 1000;
    Opened o(rec);
    ASSERT_EQ(o.g.frameSamples, 3000);
    ASSERT_EQ(o.g.frameCount, 3);
    for (int n = 1; n <= 3; ++n) {
        ReadFrame(*o.r, o.g, o.p, n, o.t);
        for (int i = 0; i < o.end(); ++i) {
            const int64_t sample = static_cast<int64_t>(n - 1) * 3000 + i;
            ASSERT_EQ(o.t.currentAt[i], countValue(std::min<int64_t>(sample, 8999)))
                << n << " " << i;
        }
    }
}

TEST(ReadFrame, RealSamplesAreUsedAsStored) {
    SyntheticAbf rec = singleChannelRecording({}, 50.0f);
    rec.format = SampleFormat::float32;
    rec.adc[0].instrumentScaleFactor = 0.5f;  // would scale 16-bit data; not real data
    rec.adc[0].instrumentOffset = 4.0f;
    std::vector<float> pA(4000);
    for (int i = 0; i < 4000; ++i) pA[static_cast<std::size_t>(i)] = 0.001f * i - 1.5f;
    rec.samples = {pA};
    rec.trailingBytes = 64;
    Opened o(rec);
    ReadFrame(*o.r, o.g, o.p, 2, o.t);
    for (int i = -200; i < o.end(); ++i) {
        const int sample = 2048 + i;
        ASSERT_EQ(o.t.currentAt[i], pA[static_cast<std::size_t>(std::min(sample, 3999))]);
    }
}

TEST(ReadFrame, FilterCoversTheFrameDuringAutoscaleAndTheStretchOtherwise) {
    std::vector<float> pA = counts(8000);
    Opened o(singleChannelRecording(pA, 100.0f));
    o.p.filterHz = 1000.0f;  // sigma 1.325, m 5
    ReadFrame(*o.r, o.g, o.p, 2, o.t, true);
    const std::vector<float> duringAutoscale = o.t.current;
    ReadFrame(*o.r, o.g, o.p, 2, o.t);
    const int frame = o.g.frameSamples;
    // Beyond the frame span m the autoscale read is left unfiltered.
    for (int i = frame; i < o.g.readSamples; ++i) {
        ASSERT_EQ(duringAutoscale[static_cast<std::size_t>(i)],
                  pA[static_cast<std::size_t>(1848 + i)]);
    }
    // Within it both reads agree away from the cut.
    for (int i = 0; i < frame - 5; ++i) {
        ASSERT_EQ(duringAutoscale[static_cast<std::size_t>(i)],
                  o.t.current[static_cast<std::size_t>(i)]);
    }
    // Outside a run's autoscale pass the look-ahead is filtered too (the sawtooth's corners
    // are rounded off).
    int changed = 0;
    for (int i = frame; i < o.g.readSamples; ++i) {
        changed +=
            o.t.current[static_cast<std::size_t>(i)] != pA[static_cast<std::size_t>(1848 + i)];
    }
    EXPECT_GT(changed, 100);
}

TEST(ReadFrame, FilterZeroLeavesTheSamplesAlone) {
    Opened o(singleChannelRecording(counts(5000), 50.0f));
    o.p.filterHz = 0.0f;
    ReadFrame(*o.r, o.g, o.p, 2, o.t);
    for (int i = -200; i < 5000 - 2048; ++i) ASSERT_EQ(o.t.currentAt[i], countValue(2048 + i));
}

struct DerivativeCase {
    float diffWindowMs;
    int k;  // samples, after the clamp
};

// A ramp of slope s pA per sample has derivative s / interval wherever the window fits.
TEST(ReadFrame, DerivativeIsTheBackwardDifferenceOverK) {
    const DerivativeCase cases[] = {
        {2.0f, 20}, {0.1f, 1},    {0.0f, 1},    {0.04f, 1},  {0.06f, 1},
        {1.0f, 10}, {20.0f, 200}, {50.0f, 200}, {1.04f, 10}, {1.06f, 11},
    };
    std::vector<float> pA(6000);
    for (int i = 0; i < 6000; ++i) pA[static_cast<std::size_t>(i)] = (i % 3000) * 2.0f * kCount;
    Opened o(singleChannelRecording(pA, 100.0f));
    for (const DerivativeCase& c : cases) {
        SCOPED_TRACE(c.diffWindowMs);
        o.p.diffWindowMs = c.diffWindowMs;
        ReadFrame(*o.r, o.g, o.p, 1, o.t);
        const float* d = o.t.derivative.data();
        for (int i = 0; i < c.k; ++i) ASSERT_EQ(d[i], 0.0f);
        const float h = static_cast<float>(c.k) * o.g.sampleIntervalMs;
        for (int i = c.k; i < o.g.readSamples; ++i) {
            ASSERT_EQ(d[i], (o.t.current[static_cast<std::size_t>(i)] -
                             o.t.current[static_cast<std::size_t>(i - c.k)]) /
                                h)
                << i;
        }
        // On the ramp (positions 200 + k .. 2999 + 200) the slope is 2 counts per 0.1 ms.
        EXPECT_NEAR(d[200 + 1000], 2.0f * kCount / 0.1f, 1e-3f);
    }
}

TEST(ReadFrame, SizesTracesThatAreTooSmall) {
    Opened o(singleChannelRecording(counts(5000), 50.0f));
    FrameTraces small;
    ReadFrame(*o.r, o.g, o.p, 1, small);
    ASSERT_EQ(small.current.size(), static_cast<std::size_t>(o.g.readSamples));
    EXPECT_EQ(small.currentAt[5], countValue(5));
}

TEST(TimeAxis, PerChannelIntervalInMs) {
    SyntheticAbf rec;
    rec.samplingSeq = {0, 1, 2, 3};
    rec.sampleIntervalUs = 50.0f;
    rec.samples.assign(4, counts(3000));
    Opened o(rec);
    std::vector<double> axis;
    fillTimeAxis(axis, o.h, o.g.readSamples);
    ASSERT_EQ(axis.size(), static_cast<std::size_t>(o.g.readSamples));
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_DOUBLE_EQ(axis[1], 0.05);
    EXPECT_DOUBLE_EQ(axis[2000], 100.0);
}

}  // namespace
}  // namespace mv

// ABF 2 files: the same recording written as ABF 1.x and as ABF 2 must read the same (header
// fields the program uses, frame geometry, scaling, units, frames), and the ABF 2 units strings
// are found by index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "params/detect_params.h"
#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_abf2.h"

namespace mv {
namespace {

// A sawtooth that starts again every 997 samples. As 997 is prime, the pattern does not line up
// with sweeps or frames, and data read from a wrong position shows up as different values. With
// step 0.25 and offset -20, sample 2048 is at step 54 and has the value -6.5.
std::vector<float> ramp(int n, float step, float offset = 0.0f) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = offset + step * (i % 997);
    return v;
}

// One description of a recording, handed to both writers, so the two files differ in format and
// not in content.
struct Pair {
    const char* name;
    SyntheticAbf rec;
};

// The order counts: ThreeChannelsWorkedValues takes entry 2 by index. Add new recordings at the
// end.
std::vector<Pair> pairs() {
    std::vector<Pair> out;
    out.push_back({"gap-free", singleChannelRecording(ramp(5000, 0.25f, -20.0f), 50.0f)});
    out.push_back({"episodic", singleChannelRecording(ramp(3000, -0.5f, 10.0f), 100.0f, 1000)});

    // Three sweeps of 400 samples on each of three channels. The sampling order 2, 0, 5 differs
    // from the numeric order, so a mix-up of position and physical channel changes the result.
    SyntheticAbf multi;
    multi.operationMode = 5;
    multi.sweepSamples = 400;
    multi.samplingSeq = {2, 0, 5};
    multi.samples = {ramp(1200, 0.1f), ramp(1200, 2.0f), ramp(1200, -1.0f)};
    multi.adc[5].units = "mV";
    // Channel 2 is sampled first and is therefore the analysed one, so its telegraph gain enters
    // the scale that the tests compare.
    multi.adc[2].telegraphEnable = 1;
    multi.adc[2].telegraphAdditGain = 2.0f;
    multi.trailingBytes = 300;
    out.push_back({"three channels, telegraph on the first", multi});

    // Gain and offset are set although the samples are stored as floats, so both readers must
    // agree on how conditioning applies to real data.
    SyntheticAbf real = singleChannelRecording(ramp(2500, 1.5f, -300.0f), 20.0f);
    real.format = SampleFormat::float32;
    real.signalType = 1;
    real.adc[0].signalGain = 2.0f;
    real.adc[0].instrumentOffset = 3.0f;
    out.push_back({"real samples", real});

    // With channel 6 as the sole channel, code that looked up ADC fields by position would read
    // entry 0 and miss the negative scale and the units.
    SyntheticAbf negative = singleChannelRecording(ramp(4000, 0.01f, 1.0f), 100.0f);
    negative.samplingSeq = {6};
    negative.adc[6].instrumentScaleFactor = -0.1f;
    negative.adc[6].units = "(pA)";
    out.push_back({"physical channel 6, negative scale", negative});

    // Both offsets and both gains are away from their neutral values, so leaving one of them out
    // in either reader would show in the scale or the shift.
    SyntheticAbf shifted = singleChannelRecording(ramp(3000, 0.3f), 50.0f, 1500);
    shifted.signalType = 1;
    shifted.adc[0].instrumentOffset = 12.0f;
    shifted.adc[0].signalOffset = 2.0f;
    shifted.adc[0].signalGain = 5.0f;
    shifted.adc[0].programmableGain = 2.0f;
    shifted.dataSectionBlock = 40;  // data further on than needed
    out.push_back({"signal conditioner, shift", shifted});
    return out;
}

// Everything one open yields. The header and labels are copies, so they stay usable after `r` is
// reset.
struct Opened {
    DetectParams p;
    std::optional<Recording> r;
    FrameGeometry g;
    AbfHeader h;
    UnitLabels labels;
};

// Results come back through `o` because a fatal gtest assertion needs a function returning void.
// It ends this helper, not the test that called it.
void open(const std::string& path, Opened& o) {
    test::RecordingHost host;
    // With the baseline shift and the filter off, the traces are the scaled samples themselves,
    // which the tests can compare with known values.
    o.p.autoShiftBaseline = 'N';
    o.p.filterHz = 0.0f;
    o.r = examineRecording(o.p, path, host, &o.g);
    ASSERT_TRUE(o.r);
    o.h = o.r->header();
    o.labels = o.r->units();
}

TEST(Abf2Reader, SameRecordingReadsAsItsAbf1Twin) {
    test::TempDir dir;
    for (const Pair& c : pairs()) {
        SCOPED_TRACE(c.name);
        const std::string one = dir.file("one.abf"), two = dir.file("two.abf");
        ASSERT_TRUE(writeSyntheticAbf(one, c.rec));
        ASSERT_TRUE(writeSyntheticAbf2(two, c.rec));
        test::RecordingHost host;
        // New for each recording, because examineRecording also fills in the parameters, such as
        // the frame list compared below.
        Opened a, b;
        open(one, a);
        open(two, b);
        EXPECT_TRUE(host.messages.empty());
        const AbfHeader &h1 = a.h, &h2 = b.h;
        EXPECT_EQ(h2.headerBytes, 512);
        EXPECT_EQ(h2.abf2Version[0], 2);
        EXPECT_EQ(h2.abf2Version[1], 6);
        // The version is kept twice, as separate bytes and as one number: bytes 2 and 6 become
        // 2.6.
        EXPECT_FLOAT_EQ(h2.fFileVersionNumber, 2.6f);
        EXPECT_EQ(h2.nOperationMode, h1.nOperationMode);
        EXPECT_EQ(h2.lActualAcqLength, h1.lActualAcqLength);
        EXPECT_EQ(h2.nDataFormat, h1.nDataFormat);
        EXPECT_EQ(h2.nADCNumChannels, h1.nADCNumChannels);
        EXPECT_EQ(h2.fADCSampleInterval, h1.fADCSampleInterval);
        if (h1.nOperationMode == kAbfEpisodic) {
            EXPECT_EQ(h2.lNumSamplesPerEpisode, h1.lNumSamplesPerEpisode);
            EXPECT_EQ(h2.lActualEpisodes, h1.lActualEpisodes);
        }
        EXPECT_EQ(h2.fADCRange, h1.fADCRange);
        EXPECT_EQ(h2.lADCResolution, h1.lADCResolution);
        EXPECT_EQ(h2.nSignalType, h1.nSignalType);
        // Compares the unused tail too, so both readers must fill it with the same value.
        for (int i = 0; i < kAbfAdcCount; ++i)
            EXPECT_EQ(h2.nADCSamplingSeq[i], h1.nADCSamplingSeq[i]);
        // `j` is the position in the sampling order and `ch` the physical channel that indexes the
        // ADC arrays. Channels that were not sampled are left out, as an ABF 2 file has no record
        // to fill them from.
        for (int j = 0; j < h1.nADCNumChannels; ++j) {
            const int ch = h1.nADCSamplingSeq[j];
            SCOPED_TRACE(ch);
            // The fields are eight characters with no closing NUL, so they are taken by length.
            // The blank padding is compared as well.
            EXPECT_EQ(std::string(h2.sADCUnits[ch], 8), std::string(h1.sADCUnits[ch], 8));
            EXPECT_EQ(h2.fADCProgrammableGain[ch], h1.fADCProgrammableGain[ch]);
            EXPECT_EQ(h2.fInstrumentScaleFactor[ch], h1.fInstrumentScaleFactor[ch]);
            EXPECT_EQ(h2.fInstrumentOffset[ch], h1.fInstrumentOffset[ch]);
            EXPECT_EQ(h2.fSignalGain[ch], h1.fSignalGain[ch]);
            EXPECT_EQ(h2.fSignalOffset[ch], h1.fSignalOffset[ch]);
            EXPECT_EQ(h2.nTelegraphEnable[ch], h1.nTelegraphEnable[ch]);
            EXPECT_EQ(h2.fTelegraphAdditGain[ch], h1.fTelegraphAdditGain[ch]);
        }
        // Everything after the reader sees the same recording; only the data lies elsewhere.
        EXPECT_EQ(b.g.frameSamples, a.g.frameSamples);
        EXPECT_EQ(b.g.frameCount, a.g.frameCount);
        EXPECT_EQ(b.g.readSamples, a.g.readSamples);
        EXPECT_EQ(b.g.sampleIntervalMs, a.g.sampleIntervalMs);
        EXPECT_EQ(b.r->adcScale(), a.r->adcScale());
        EXPECT_EQ(b.r->adcShift(), a.r->adcShift());
        EXPECT_EQ(b.g.episodicFrames, a.g.episodicFrames);
        EXPECT_EQ(b.r->analysedChannel(), a.r->analysedChannel());
        EXPECT_STREQ(b.p.frameList, a.p.frameList);
        EXPECT_STREQ(b.labels.text[0], a.labels.text[0]);
        EXPECT_STREQ(b.labels.text[1], a.labels.text[1]);
        // Checked against the ABF 2 header's own start, since the data begins elsewhere in the
        // twin. The count is widened before the multiplication so that a long recording cannot
        // overflow 32 bits. In the three-channel case the section is 3600 × 2 = 7200 bytes long.
        EXPECT_EQ(h2.dataSectionEnd, abfDataStart(h2) + static_cast<int64_t>(h2.lActualAcqLength) *
                                                            abfSampleBytes(h2));

        FrameTraces ta, tb;
        ta.allocate(a.g.readSamples);
        tb.allocate(b.g.readSamples);
        // Frames are numbered from 1. These are the first, the second and the last, which may be
        // partly filled: 5000 samples in frames of 2048 leave 904 for frame 3. In a recording of
        // two frames the second is read twice.
        for (int n : {1, 2, a.g.frameCount}) {
            SCOPED_TRACE(n);
            ReadFrame(*a.r, a.g, a.p, n, ta);
            ReadFrame(*b.r, b.g, b.p, n, tb);
            // Exact equality is right here, because both files should give the same raw samples,
            // scale and shift, and so the same arithmetic.
            ASSERT_EQ(ta.current, tb.current);
            ASSERT_EQ(ta.derivative, tb.derivative);
        }
        // Lets go of both recordings before the next round writes to the same two paths.
        a.r.reset();
        b.r.reset();
    }
}

// Values worked out by hand for the three-channel recording: nothing here comes from the
// ABF 1.x reader.
TEST(Abf2Reader, ThreeChannelsWorkedValues) {
    test::TempDir dir;
    const SyntheticAbf rec = pairs()[2].rec;
    const std::string path = dir.file("three.abf");
    ASSERT_TRUE(writeSyntheticAbf2(path, rec));
    Opened o;
    open(path, o);
    EXPECT_EQ(o.h.nADCNumChannels, 3);
    // The header's interval is the time between successive conversions over the three channels.
    // One channel is sampled every 3 × 16.67 = 50 µs, which is the 0.05 ms the geometry reports.
    EXPECT_FLOAT_EQ(o.h.fADCSampleInterval, 50.0f / 3.0f);
    EXPECT_FLOAT_EQ(o.g.sampleIntervalMs, 0.05f);
    EXPECT_EQ(o.h.nADCSamplingSeq[0], 2);
    EXPECT_EQ(o.h.nADCSamplingSeq[1], 0);
    EXPECT_EQ(o.h.nADCSamplingSeq[2], 5);
    EXPECT_EQ(o.h.nADCSamplingSeq[3], -1);
    EXPECT_EQ(o.r->analysedChannel(), 2);
    // Each sweep becomes a frame, so the frame length is the 400 samples per channel and not the
    // 1200 stored for the three together.
    EXPECT_EQ(o.g.frameSamples, 400);
    EXPECT_EQ(o.g.frameCount, 3);
    // 10 V / (0.01 V/pA × 1 × telegraph 2) / 32768
    EXPECT_FLOAT_EQ(o.r->adcScale(), 0.0152587890625f);
    EXPECT_EQ(std::string(o.h.sADCUnits[5], 8), "mV      ");
    EXPECT_EQ(std::string(o.h.sADCUnits[1], 8), "        ");  // no ADC record
    EXPECT_EQ(o.h.fInstrumentScaleFactor[1], 0.0f);
    FrameTraces t;
    t.allocate(o.g.readSamples);
    ReadFrame(*o.r, o.g, o.p, 2, t);
    // Frame 2 starts at the channel's sample 400, so the first value is 0.1 × 400 = 40 pA. The
    // tolerance is just over half an ADC step (0.01526 / 2 = 0.00763), the most that rounding to
    // whole steps can cost.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(t.currentAt[i], 0.1f * (400 + i), 0.0077f) << i;
    o.r.reset();
}

// Units strings by index: cut to 8 bytes, blank-padded, 8-bit bytes kept, index 0 for none,
// and a last string that the section ends without its NUL.
TEST(Abf2Reader, UnitsStringsByIndex) {
    // `field` must be exactly eight characters, since it is compared with eight raw header bytes.
    // `label` is the text after the padding has been removed.
    struct UnitsCase {
        const char* name;
        std::string units;
        bool dropLastNul;
        const char* field;  // the 8 header bytes
        const char* label;
    };
    // In "\xB5V" the escape ends at V because V is not a hex digit. A unit starting with A to F
    // would need the literal split there.
    const UnitsCase cases[] = {
        {"pA", "pA", false, "pA      ", "pA"},
        {"none (index 0)", "", false, "        ", ""},
        {"longer than 8", "picoamperes", false, "picoampe", "picoampe"},
        {"code page byte", "\xB5V", false, "\xB5V      ", "\xB5V"},
        {"with parenthesis", "(nA)", false, "(nA)    ", "(nA)"},
        {"last string without NUL", "mV", true, "mV      ", "mV"},
    };
    test::TempDir dir;
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticAbf rec = singleChannelRecording(std::vector<float>(3000, 1.0f), 50.0f);
        rec.adc[0].units = c.units;
        SyntheticAbf2Layout layout;
        std::string bytes = syntheticAbf2Bytes(rec, &layout);
        if (c.dropLastNul) {
            // The strings section's size (section map entry 9, +4) one byte short.
            unsigned char* size = reinterpret_cast<unsigned char*>(bytes.data()) + 76 + 16 * 9 + 4;
            // The section is declared one byte shorter while the bytes stay as they are. The NUL
            // is still in the file but outside the section, so the reader must end the string at
            // the section's end.
            storeU32(size, loadU32(size) - 1);
        }
        const std::string path = dir.file("units.abf");
        test::writeFileBytes(path, bytes);
        Opened o;
        open(path, o);
        EXPECT_EQ(std::string(o.h.sADCUnits[0], 8), c.field);
        EXPECT_STREQ(o.labels.text[0], c.label);
        o.r.reset();
    }
}

// Event-driven (mode 1) and other modes are read as continuous recordings; gap-free files keep
// their storage chunk in lNumSamplesPerEpisode, which the frame geometry does not use.
TEST(Abf2Reader, NonEpisodicModesAreContinuous) {
    test::TempDir dir;
    // Mode 5, the one with sweeps, is left out on purpose.
    for (int16_t mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        SyntheticAbf rec = singleChannelRecording(ramp(5000, 0.1f), 50.0f);
        rec.operationMode = mode;
        const std::string path = dir.file("mode.abf");
        ASSERT_TRUE(writeSyntheticAbf2(path, rec));
        test::RecordingHost host;
        DetectParams p;
        FrameGeometry g;
        ASSERT_TRUE(examineRecording(p, path, host, &g));
        EXPECT_FALSE(g.episodicFrames);
        EXPECT_EQ(g.frameSamples, 2048);
        // 5000 / 2048 is 2.44, and the part-filled last frame counts, which makes three.
        EXPECT_EQ(g.frameCount, 3);
    }
}

}  // namespace
}  // namespace mv

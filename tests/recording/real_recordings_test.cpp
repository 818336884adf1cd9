// The recordings of the shared test data, ABF 1.x and ABF 2. The expected values of kFiles are
// worked out from the file bytes alone by scripts/real_recording_constants.py (Python's struct:
// channel count, per-channel interval, sweep or 2048-sample frames, units of the first sampled
// channel, the scale with the short-header telegraph rule, raw samples at the data start +
// sample size × k × channels; for ABF 2 the same from the section map, the protocol, the first
// ADC record, its units string and the data section), which prints this table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct RealFile {
    const char* name;
    int channels;
    double intervalMs;  // per channel
    int frameLength;    // with the defaults: 2048 requested, no override
    int frameCount;
    const char* units;
    float first[5];     // samples 0..4 of the analysed channel, user units
    float frameTwo[3];  // samples frameLength .. frameLength + 2
    int channelSamples;
    double last;  // the channel's last sample
};

const RealFile kFiles[] = {
    {"05210017_vc_abf1.abf",
     2,
     0.05,
     60000,
     6,
     "pA",
     {-136.291497f, -135.009759f, -135.650628f, -136.749261f, -137.939447f},
     {-124.237055f, -125.091547f, -125.762933f},
     360000,
     -109.31396},
    {"171116sh_0020_gapfree_abf183.abf",
     1,
     0.05,
     2048,
     684,
     "pA",
     {72.7233903f, 73.5778825f, 74.1882341f, 74.6765153f, 75.1647966f},
     {81.512453f, 82.1228046f, 80.6579608f},
     1400000,
     64.3005385},
    {"171116sh_0020_saved.abf",
     1,
     0.05,
     200000,
     7,
     "pA",
     {72.7233903f, 73.5778825f, 74.1882341f, 74.6765153f, 75.1647966f},
     {77.239992f, 77.7282732f, 76.7517107f},
     1400000,
     64.3005385},
    {"17o05026_vc_stim_gapfree_abf183.abf",
     1,
     0.05,
     2048,
     782,
     "pA",
     {-16.1132805f, -15.9912102f, -15.2587883f, -13.916015f, -12.4511713f},
     {-15.8691399f, -16.9677726f, -16.8457023f},
     1600000,
     -12.9394525},
    {"File_axon_2.abf",
     1,
     1,
     2048,
     586,
     "mV",
     {-55.2886975f, -55.2551282f, -55.2551282f, -55.2215589f, -55.1879895f},
     {-55.4901135f, -55.5236829f, -55.5236829f},
     1200000,
     -50.4211437},
    {"f1.abf",
     4,
     0.05,
     50000,
     10,
     "pA",
     {-30.5175767f, -41.5039043f, -32.3486313f, -46.3867165f, -35.4003889f},
     {-36.0107405f, -36.621092f, -42.1142558f},
     500000,
     -25.6347644},
    {"f1_saved.abf",
     1,
     0.05,
     50000,
     10,
     "pA",
     {-30.5175767f, -41.5039043f, -32.3486313f, -46.3867165f, -35.4003889f},
     {-36.0107405f, -36.621092f, -42.1142558f},
     500000,
     -25.6347644},
    {"invalidDate-abf1.abf",
     1,
     0.05,
     2400,
     50,
     "pA",
     {-138.39722f, -139.007571f, -140.228275f, -141.448978f, -141.204837f},
     {-135.589603f, -137.054446f, -139.007571f},
     120000,
     -136.199954},
    {"multichannelAbf1WithTags.abf",
     2,
     0.05,
     1653,
     187,
     "pA",
     {0.854492147f, 0.976562454f, 0.73242184f, 0.854492147f, 0.488281227f},
     {5.00488257f, 4.02832012f, 2.68554675f},
     309111,
     -27.9541002},
    {"171116sh_0020.abf",
     1,
     0.05,
     200000,
     7,
     "pA",
     {72.7539018f, 73.6083939f, 74.2187455f, 74.7070267f, 75.1953079f},
     {77.2705031f, 77.7587843f, 76.7822219f},
     1400000,
     64.3310508},
    {"17o05026_vc_stim.abf",
     1,
     0.05,
     200000,
     8,
     "pA",
     {-16.1132803f, -15.99121f, -15.2587881f, -13.9160148f, -12.4511711f},
     {-26.4892562f, -27.3437483f, -27.5878889f},
     1600000,
     -12.9394523},
    {"File_axon_1.abf",
     1,
     0.1,
     2048,
     934,
     "pA",
     {2.18811035f, 2.19726562f, 2.21252441f, 2.21557617f, 2.21557617f},
     {2.29797363f, 2.29492188f, 2.2857666f},
     1912832,
     1.3671875},
    {"File_axon_7.abf",
     1,
     2.48,
     1615,
     12,
     "pA",
     {-1.48067451f, -0.809287846f, -0.131119445f, -0.165027902f, -0.348133385f},
     {-0.811083972f, -1.23154831f, -1.74017465f},
     19380,
     -0.692903161},
    {"invalidDate-abf2.abf",
     1,
     0.05,
     2400,
     50,
     "pA",
     {-138.427726f, -139.038077f, -140.258781f, -141.479484f, -141.235343f},
     {-135.620109f, -137.084953f, -139.038077f},
     120000,
     -136.23046},
};

void expectRelative(double actual, double expected, const char* what, int index) {
    EXPECT_NEAR(actual, expected, 1e-4 * std::fabs(expected)) << what << " " << index;
}

TEST(RealRecordings, GeometryUnitsAndFirstSamples) {
    const std::string dir = test::testDataDir();
    if (dir.empty()) GTEST_SKIP() << "test recordings not present";
    for (const RealFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = dir + "/" + f.name;
        test::RecordingHost host;
        DetectParams p;
        p.autoShiftBaseline = 'N';
        p.filterHz = 0.0f;
        FrameGeometry g;
        const std::optional<Recording> r = examineRecording(p, path, host, &g);
        ASSERT_TRUE(r);
        EXPECT_EQ(g.frameSamples, f.frameLength);
        EXPECT_EQ(g.frameCount, f.frameCount);
        expectRelative(g.sampleIntervalMs, f.intervalMs, "interval", 0);
        const AbfHeader& h = r->header();
        const UnitLabels& labels = r->units();
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(h.nADCNumChannels, f.channels);
        EXPECT_EQ(abfChannelSamples(h), f.channelSamples);
        EXPECT_STREQ(labels.text[0], f.units);
        FrameTraces t;
        t.allocate(g.readSamples);
        ReadFrame(*r, g, p, 1, t);
        for (int i = 0; i < 5; ++i) expectRelative(t.currentAt[i], f.first[i], "first", i);
        ReadFrame(*r, g, p, 2, t);
        for (int i = 0; i < 3; ++i) expectRelative(t.currentAt[i], f.frameTwo[i], "frame 2", i);

        // The last frame ends with the channel's last sample, which the positions after it
        // repeat; what follows the data section (tags, synch arrays, padding) is not read.
        ReadFrame(*r, g, p, f.frameCount, t);
        const int lastPosition = f.channelSamples - 1 - (f.frameCount - 1) * f.frameLength;
        expectRelative(t.currentAt[lastPosition], f.last, "last", lastPosition);
        for (int i = lastPosition + 1; i < g.frameSamples + kLookAhead; ++i) {
            ASSERT_EQ(t.currentAt[i], t.currentAt[lastPosition]) << i;
        }
    }
}

// The three files with a 2048-byte header carry samples where a long header's telegraph
// fields would be; read literally they give scale factors like 1e30.
TEST(RealRecordings, ShortHeadersTakeTheTelegraphDefaults) {
    const std::string dir = test::testDataDir();
    if (dir.empty()) GTEST_SKIP() << "test recordings not present";
    struct Short {
        const char* name;
        float factor;
    };
    for (const Short& s :
         {Short{"171116sh_0020_saved.abf", 0.0305176f}, Short{"f1_saved.abf", 0.305176f},
          Short{"invalidDate-abf1.abf", 0.0305176f}}) {
        AbfHeader h;
        AbfHandle handle;
        int32_t frame = 2048, count = 0;
        int error = 0;
        abfInitHeader(h);
        ASSERT_EQ(abfOpenRead(dir + "/" + s.name, handle, 0, h, frame, count, error), 1) << s.name;
        abfClose(handle, error);
        EXPECT_EQ(h.headerBytes, 2048);
        EXPECT_EQ(h.nTelegraphEnable[0], 0);
        float factor = 0.0f, shift = 0.0f;
        abfAdcToUserFactors(h, h.nADCSamplingSeq[0], factor, shift);
        EXPECT_NEAR(factor, s.factor, 1e-6f) << s.name;
        EXPECT_EQ(shift, 0.0f);
    }
}

// The ABF 2 recordings: version, mode, physical channel, data format and scale from the same
// independent reading.
TEST(RealRecordings, Abf2HeaderFields) {
    const std::string dir = test::testDataDir();
    if (dir.empty()) GTEST_SKIP() << "test recordings not present";
    struct Abf2File {
        const char* name;
        uint8_t version[4];  // major, minor, bugfix, build
        int mode;
        int channel;  // physical channel of the first ADC record
        int dataFormat;
        float factor;  // pA per count
        int32_t dataSectionPtr;
    };
    const Abf2File files[] = {
        {"171116sh_0020.abf", {2, 6, 0, 0}, 5, 0, 0, 0.122070305f, 13},
        {"17o05026_vc_stim.abf", {2, 6, 0, 0}, 5, 0, 0, 0.122070305f, 13},
        {"File_axon_1.abf", {2, 0, 0, 0}, 3, 6, 0, -0.00305175781f, 9},
        {"File_axon_7.abf", {2, 6, 0, 0}, 5, 1, 1, 0.305175781f, 9},
        {"invalidDate-abf2.abf", {2, 6, 0, 0}, 5, 0, 0, 0.122070305f, 13},
    };
    for (const Abf2File& f : files) {
        SCOPED_TRACE(f.name);
        AbfHeader h;
        AbfHandle handle;
        int32_t frame = 2048, count = 0;
        int error = 0;
        abfInitHeader(h);
        ASSERT_EQ(abfOpenRead(dir + "/" + f.name, handle, 0, h, frame, count, error), 1) << error;
        abfClose(handle, error);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(h.abf2Version[i], f.version[i]) << i;
        EXPECT_EQ(h.headerBytes, 512);
        EXPECT_EQ(h.nOperationMode, f.mode);
        EXPECT_EQ(h.nADCSamplingSeq[0], f.channel);
        EXPECT_EQ(h.nDataFormat, f.dataFormat);
        EXPECT_EQ(h.lDataSectionPtr, f.dataSectionPtr);
        EXPECT_EQ(std::string(h.sADCUnits[f.channel], 8), "pA      ");
        float factor = 0.0f, shift = 0.0f;
        abfAdcToUserFactors(h, f.channel, factor, shift);
        EXPECT_NEAR(factor, f.factor, 1e-6f * std::fabs(f.factor));
        EXPECT_EQ(shift, 0.0f);
    }
}

// 171116sh_0020_saved.abf is an ABF 1.3 re-save of 171116sh_0020.abf (ABF 2, counts of
// 0.122 pA) with counts of 0.0305 pA: every sample of both agrees to about one count of the
// finer file, raw and after the filter and the derivative.
TEST(RealRecordings, Abf2AndItsAbf13ResaveGiveTheSameFrames) {
    const std::string dir = test::testDataDir();
    if (dir.empty()) GTEST_SKIP() << "test recordings not present";
    for (float filterHz : {0.0f, 500.0f}) {
        SCOPED_TRACE(filterHz);
        test::RecordingHost host;
        DetectParams p2, p1;
        p2.autoShiftBaseline = p1.autoShiftBaseline = 'N';
        p2.filterHz = p1.filterHz = filterHz;
        const std::string abf2 = dir + "/171116sh_0020.abf";
        const std::string abf1 = dir + "/171116sh_0020_saved.abf";
        FrameGeometry g2, g1;
        const std::optional<Recording> r2 = examineRecording(p2, abf2, host, &g2);
        const std::optional<Recording> r1 = examineRecording(p1, abf1, host, &g1);
        ASSERT_TRUE(r2);
        ASSERT_TRUE(r1);
        EXPECT_EQ(g2.frameCount, g1.frameCount);
        EXPECT_EQ(g2.frameSamples, g1.frameSamples);
        EXPECT_EQ(g2.sampleIntervalMs, g1.sampleIntervalMs);
        EXPECT_STREQ(r2->units().text[0], r1->units().text[0]);
        FrameTraces t2, t1;
        t2.allocate(g2.readSamples);
        t1.allocate(g1.readSamples);
        for (int n : {1, 2, 4, 7}) {
            SCOPED_TRACE(n);
            ReadFrame(*r2, g2, p2, n, t2);
            ReadFrame(*r1, g1, p1, n, t1);
            double worst = 0.0, worstSlope = 0.0;
            for (int i = -kLeadIn; i < g2.frameSamples + kLookAhead; ++i) {
                worst = std::max(worst, std::fabs(double(t2.currentAt[i]) - t1.currentAt[i]));
                worstSlope = std::max(worstSlope,
                                      std::fabs(double(t2.derivativeAt[i]) - t1.derivativeAt[i]));
            }
            // One count is 0.0305 pA; the filter adds 32-bit rounding on values near 80 pA.
            EXPECT_LE(worst, 0.031);
            EXPECT_LE(worstSlope, 0.031);
        }
    }
}

}  // namespace
}  // namespace mv

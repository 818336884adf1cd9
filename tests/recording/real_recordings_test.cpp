// The ABF 1.x recordings of the shared test data. The expected values were worked out once
// from the header bytes alone (a separate script reading the fields with Python's struct:
// channel count, per-channel interval, sweep or 2048-sample frames, units of
// nADCSamplingSeq[0], the scale with the short-header telegraph rule, raw samples at
// lDataSectionPtr × 512 + 2 × k × channels) and pasted here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "recording/abf_reader.h"
#include "recording/frame_reader.h"
#include "recording/recording_geometry.h"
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
        ASSERT_EQ(GetInfo(p, path), 1);
        EXPECT_EQ(p.rec.frameSamples, f.frameLength);
        EXPECT_EQ(p.rec.frameCount, f.frameCount);
        expectRelative(p.rec.sampleIntervalMs, f.intervalMs, "interval", 0);
        AbfHeader h;
        UnitLabels labels;
        ASSERT_EQ(OpenRecording(p, path, h, labels), 1);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(h.nADCNumChannels, f.channels);
        EXPECT_EQ(abfChannelSamples(h), f.channelSamples);
        EXPECT_STREQ(labels.text[0], f.units);
        FrameTraces t;
        t.allocate(p.rec.readSamples);
        ReadFrame(h, p, 1, t);
        for (int i = 0; i < 5; ++i) expectRelative(t.currentAt[i], f.first[i], "first", i);
        ReadFrame(h, p, 2, t);
        for (int i = 0; i < 3; ++i) expectRelative(t.currentAt[i], f.frameTwo[i], "frame 2", i);

        // The last frame ends with the channel's last sample; what follows the data section
        // (tags, synch arrays, padding) is not read.
        ReadFrame(h, p, f.frameCount, t);
        const int lastPosition = f.channelSamples - 1 - (f.frameCount - 1) * f.frameLength;
        expectRelative(t.currentAt[lastPosition], f.last, "last", lastPosition);
        for (int i = lastPosition + 1; i < p.rec.frameSamples + kLookAhead; ++i) {
            ASSERT_EQ(t.currentAt[i], 0.0f) << i;
        }
        CloseRecording(p);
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

}  // namespace
}  // namespace mv

// Frame geometry from the header (GetInfo) and the opening of a run (OpenRecording).
#include "recording/recording_geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "recording/abf_reader.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// Checks, on synthetic ABF files in a temporary directory, how GetInfo cuts a recording into
// frames and how OpenRecording then opens it for a run. Both work on one DetectParams: GetInfo
// leaves the frame length, count, list and base name in it, and OpenRecording adds the open file,
// analysed channel, scale and read length. So the tests call GetInfo for a path before they open
// that path, and CloseRecording gives the file up again. The ramp only fills the files; the checks
// look at header facts and counts, not at sample values.
std::vector<float> ramp(int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i % 50);
    return v;
}

// One row: the file to write and the request, then what GetInfo should leave behind. The rows are
// filled by position, so moving a field shifts the meaning of the numbers in the table.
struct GeometryCase {
    const char* name;
    int samples;       // of one channel
    int sweepSamples;  // 0: gap-free
    int channels;
    char override;
    int32_t frameLength;  // requested
    // expected
    int32_t frameLengthAfter;
    // Can differ from frameLengthAfter: a request of 9000 on a gap-free file of 5000 samples stays
    // 9000 in the parameters, while the frame holds 5000.
    int32_t frameSamples;
    // Sweeps round down and gap-free files round up: 6000 / 1400 gives 4 frames, 5000 / 2048 gives
    // 3 with a short last one.
    int32_t frameCount;
    // 1 only where the frames are the sweeps themselves. With the override it stays 0, even when
    // the length drops to that of the sweep.
    int32_t episodicFrames;
    const char* frameList;
};

TEST(GetInfo, FrameGeometryTable) {
    // The request of -5, read as an unsigned 32-bit number, is 4294967291 and so lies above the
    // sweep's 1500, which makes it drop just as 2048 does.
    const GeometryCase cases[] = {
        {"episodic: frames are sweeps", 6000, 1500, 1, 'N', 2048, 1500, 1500, 4, 1, "1..4"},
        {"episodic, 2 channels: sweep of one channel", 6000, 1500, 2, 'N', 2048, 1500, 1500, 4, 1,
         "1..4"},
        {"override, request above the sweep drops to it", 6000, 1500, 1, 'Y', 2048, 1500, 1500, 4,
         0, "1..4"},
        {"override, request below the sweep: across sweeps", 6000, 1500, 1, 'Y', 1000, 1000, 1000,
         6, 0, "1..6"},
        {"override, remainder dropped", 6000, 1500, 1, 'Y', 1400, 1400, 1400, 4, 0, "1..4"},
        {"override, negative request counts as unsigned (drops)", 6000, 1500, 1, 'Y', -5, 1500,
         1500, 4, 0, "1..4"},
        {"override, 4 channels count one channel's samples", 6000, 1500, 4, 'Y', 1000, 1000, 1000,
         6, 0, "1..6"},
        {"gap-free, whole frames", 8192, 0, 1, 'N', 2048, 2048, 2048, 4, 0, "1..4"},
        {"gap-free, last frame short", 5000, 0, 1, 'N', 2048, 2048, 2048, 3, 0, "1..3"},
        {"gap-free, request above the recording: one frame", 5000, 0, 1, 'N', 9000, 9000, 5000, 1,
         0, "1..1"},
        {"gap-free, request above 103224 is capped", 250000, 0, 1, 'N', 200000, 200000, 103224, 3,
         0, "1..3"},
        {"gap-free, 3 channels", 5000, 0, 3, 'N', 1000, 1000, 1000, 5, 0, "1..5"},
        {"gap-free ignores the override", 5000, 0, 1, 'Y', 2048, 2048, 2048, 3, 0, "1..3"},
    };
    test::TempDir dir;
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticAbf rec = singleChannelRecording(ramp(c.samples), 100.0f, c.sweepSamples);
        // The helper is used for its interval and sweep layout; its one channel is replaced by as
        // many as the row asks for, each with the full c.samples, since the expected counts are
        // per channel.
        rec.samplingSeq.clear();
        rec.samples.clear();
        for (int j = 0; j < c.channels; ++j) {
            rec.samplingSeq.push_back(static_cast<int16_t>(j));
            rec.samples.push_back(ramp(c.samples));
        }
        const std::string path = dir.file("geometry.abf");
        ASSERT_TRUE(writeSyntheticAbf(path, rec));
        // Fresh parameters for each row, because GetInfo writes the frame length back and would
        // pass it on as the next row's request.
        DetectParams p;
        p.overrideFrameLength = c.override;
        p.frameLength = c.frameLength;
        test::RecordingHost host;
        ASSERT_EQ(GetInfo(p, path, host), 1);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(p.frameLength, c.frameLengthAfter);
        EXPECT_EQ(p.rec.frameSamples, c.frameSamples);
        EXPECT_EQ(p.rec.frameCount, c.frameCount);
        EXPECT_EQ(p.episodicFrames, c.episodicFrames);
        EXPECT_STREQ(p.frameList, c.frameList);
        EXPECT_EQ(p.firstFrame, 1);
        EXPECT_EQ(p.lastFrame, c.frameCount);
        // The per-channel interval: 100 µs whatever the channel count.
        EXPECT_FLOAT_EQ(p.rec.sampleIntervalMs, 0.1f);
        // In milliseconds: 1500 samples at 0.1 ms make 150 ms.
        EXPECT_FLOAT_EQ(p.rec.frameDurationMs, c.frameSamples * 0.1f);

        // The run reads frames of the length the count was made with.
        AbfHeader h;
        UnitLabels labels;
        ASSERT_EQ(OpenRecording(p, path, h, labels, host), 1);
        EXPECT_EQ(p.rec.frameSamples, c.frameSamples);
        // A read takes in 2248 samples more than the frame holds, so a frame of 1500 needs 3748.
        EXPECT_EQ(p.rec.readSamples, c.frameSamples + 2248);
        EXPECT_EQ(p.rec.frameCount, c.frameCount);
        // Closed before the next row writes its own file under the same name.
        CloseRecording(p);
    }
}

// The mended batch case: an episodic file of long sweeps sets the frame length, then a long
// gap-free file is cut into frames of at most 103224 samples, which cover it exactly once.
TEST(GetInfo, LongSweepsThenGapFreeFileKeepsFramesInsideTheRecording) {
    test::TempDir dir;
    const std::string sweeps = dir.file("sweeps.abf");
    const std::string gapFree = dir.file("gapfree.abf");
    ASSERT_TRUE(writeSyntheticAbf(sweeps, singleChannelRecording(ramp(400000), 50.0f, 200000)));
    ASSERT_TRUE(writeSyntheticAbf(gapFree, singleChannelRecording(ramp(500000), 50.0f)));
    // One set of parameters for both files, as in a batch; this is how the length set by the first
    // reaches the second.
    DetectParams p;
    test::RecordingHost host;
    ASSERT_EQ(GetInfo(p, sweeps, host), 1);
    EXPECT_EQ(p.frameLength, 200000);
    ASSERT_EQ(GetInfo(p, gapFree, host), 1);
    EXPECT_EQ(p.frameLength, 200000);  // the request is kept for the next file
    EXPECT_EQ(p.rec.frameSamples, 103224);
    // 500000 / 103224 is 4.84, rounded up to 5.
    EXPECT_EQ(p.rec.frameCount, 5);
    AbfHeader h;
    UnitLabels labels;
    ASSERT_EQ(OpenRecording(p, gapFree, h, labels, host), 1);
    EXPECT_EQ(p.rec.frameSamples, 103224);
    // The last frame starts inside the recording and the frames cover it.
    EXPECT_LT(static_cast<int64_t>(p.rec.frameCount - 1) * p.rec.frameSamples, 500000);
    // The fifth frame starts at sample 412896 and would end at 516120. The products are formed in
    // 64 bits so that they can't overflow before the comparison.
    EXPECT_GE(static_cast<int64_t>(p.rec.frameCount) * p.rec.frameSamples, 500000);
    CloseRecording(p);
}

TEST(GetInfo, BaseNameFromEitherSeparator) {
    test::RecordingHost host;
    struct Case {
        const char* path;
        const char* base;
    };
    // Only the last dot after the last separator starts the extension: cell.2.abf keeps its first
    // dot, and the dot in sub.dir does not cut the name.
    const Case cases[] = {{"cell1.abf", "cell1"},
                          {"data/cell.2.abf", "cell.2"},
                          {"name", "name"},
                          {"sub.dir/name", "name"}};
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = (dir.path / c.path).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(ramp(3000), 50.0f)));
        DetectParams p;
        ASSERT_EQ(GetInfo(p, path, host), 1);
        EXPECT_STREQ(p.rec.fileBaseName, c.base) << c.path;
    }
    // A backslash cuts the path as well (names from Windows lists).
    DetectParams p;
    // Where only a slash separates folders, the backslash is an ordinary character, so this is one
    // file directly in the temporary directory and no folder x is needed.
    const std::string windowsStyle = (dir.path / "x\\cell9.abf").string();
    ASSERT_TRUE(writeSyntheticAbf(windowsStyle, singleChannelRecording(ramp(3000), 50.0f)));
    ASSERT_EQ(GetInfo(p, windowsStyle, host), 1);
    EXPECT_STREQ(p.rec.fileBaseName, "cell9");
}

struct UnitsCase {
    const char* units;
    const char* current;
    const char* derivative;
};

TEST(OpenRecording, UnitLabelsScaleAndLayout) {
    test::RecordingHost host;
    // The unit ends at the first space or after 8 characters, so a leading space leaves it empty.
    // The derivative gets its " / ms" before the first closing bracket, or at the end if there is
    // none.
    const UnitsCase cases[] = {
        {"pA", "pA", "pA / ms"},
        {"(pA)", "(pA)", "(pA / ms)"},
        {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH / ms"},
        {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGH / ms"},
        {"pA x", "pA", "pA / ms"},
        {" V", "", " / ms"},
        {"a)b)", "a)b)", "a / ms)b)"},
    };
    test::TempDir dir;
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(c.units);
        SyntheticAbf rec = singleChannelRecording(ramp(3000), 50.0f);
        rec.samplingSeq = {6};  // a physical channel other than 0
        rec.adc[6].units = c.units;
        // A negative factor must keep its sign in the scale: 10 / -0.1 / 32768 is about -0.00305
        // per count.
        rec.adc[6].instrumentScaleFactor = -0.1f;
        rec.adc[6].instrumentOffset = 2.5f;
        rec.dataSectionBlock = 16;
        const std::string path = dir.file("units.abf");
        ASSERT_TRUE(writeSyntheticAbf(path, rec));
        DetectParams p;
        ASSERT_EQ(GetInfo(p, path, host), 1);
        AbfHeader h;
        UnitLabels labels;
        // Filled in beforehand to show that OpenRecording writes the first two labels and leaves
        // the third to its caller.
        std::snprintf(labels.text[2], sizeof labels.text[2], "kept");
        ASSERT_EQ(OpenRecording(p, path, h, labels, host), 1);
        EXPECT_STREQ(labels.text[0], c.current);
        EXPECT_STREQ(labels.text[1], c.derivative);
        EXPECT_STREQ(labels.text[2], "kept");
        EXPECT_EQ(p.adcChannel, 6);
        EXPECT_EQ(p.rec.panelCount, 2);
        EXPECT_EQ(p.rec.dataOffset, 16 * 512);
        EXPECT_FLOAT_EQ(p.rec.adcScale, 10.0f / -0.1f / 32768.0f);
        EXPECT_FLOAT_EQ(p.rec.adcShift, 2.5f);
        EXPECT_NE(p.rec.dataFile, nullptr);
        CloseRecording(p);
        EXPECT_EQ(p.rec.dataFile, nullptr);
    }
}

// The first sampled channel is analysed in a multi-channel file, whatever adcChannel held.
TEST(OpenRecording, AnalysesTheFirstSampledChannel) {
    test::RecordingHost host;
    test::TempDir dir;
    SyntheticAbf rec;
    // Channel 3 comes first in sampling order though 1 is the lower number, so picking the lowest
    // channel would fail here, as would keeping the 15 set below.
    rec.samplingSeq = {3, 1};
    rec.samples = {ramp(4000), ramp(4000)};
    rec.sampleIntervalUs = 50.0f;
    rec.adc[3].units = "pA";
    rec.adc[3].instrumentScaleFactor = 0.02f;
    rec.adc[1].units = "mV";
    const std::string path = dir.file("two.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, rec));
    DetectParams p;
    p.adcChannel = 15;
    ASSERT_EQ(GetInfo(p, path, host), 1);
    AbfHeader h;
    UnitLabels labels;
    ASSERT_EQ(OpenRecording(p, path, h, labels, host), 1);
    EXPECT_EQ(p.adcChannel, 3);
    EXPECT_STREQ(labels.text[0], "pA");
    EXPECT_FLOAT_EQ(p.rec.adcScale, 10.0f / 0.02f / 32768.0f);
    EXPECT_FLOAT_EQ(p.rec.sampleIntervalMs, 0.05f);
    // The header holds the interval between successive conversions: 50 µs per channel shared by
    // two channels is 25 µs.
    EXPECT_FLOAT_EQ(h.fADCSampleInterval, 25.0f);
    EXPECT_EQ(p.rec.frameCount, 2);
    CloseRecording(p);
}

TEST(OpenRecording, ClosesAFileLeftOpenAndReopens) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("a.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(ramp(3000), 50.0f)));
    DetectParams p;
    ASSERT_EQ(GetInfo(p, path, host), 1);
    AbfHeader h;
    UnitLabels labels;
    ASSERT_EQ(OpenRecording(p, path, h, labels, host), 1);
    // No close in between: the call finds the first file still held in p.rec and has to replace
    // it.
    ASSERT_EQ(OpenRecording(p, path, h, labels, host), 1);
    EXPECT_NE(p.rec.dataFile, nullptr);
    CloseRecording(p);
    CloseRecording(p);  // a second close does nothing
}

}  // namespace
}  // namespace mv

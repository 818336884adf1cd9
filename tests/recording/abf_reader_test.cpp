// The reader's rules on headers built field by field: scale factors, short headers, sweep
// counts, handles.
#include "recording/abf_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/little_endian.h"
#include "recording/abf1_layout.h"
#include "support/temp_dir.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// Checks how raw counts become user units and how a header's lengths become frames, mostly without
// touching the disk. The factor and geometry tests start from scaledHeader and change only the
// fields their case is about, whereas the parsing tests have the synthetic writer produce a whole
// file in memory, patch bytes through at where needed, and hand it to parse. The last test goes
// through a real file and follows one handle from open to a repeated close. Table cases put their
// name in the failure message, since one loop runs them all.
AbfHeader scaledHeader() {
    AbfHeader h;
    abfInitHeader(h);
    h.fADCRange = 10.0f;
    h.lADCResolution = 32768;
    for (int c = 0; c < kAbfAdcCount; ++c) {
        h.fInstrumentScaleFactor[c] = 0.01f;
        h.fADCProgrammableGain[c] = 1.0f;
        h.fSignalGain[c] = 1.0f;
    }
    return h;
}

// One row of the table: setUp edits a fresh scaledHeader, then the factors of channel are
// compared. A plain function pointer is enough because the lambdas capture nothing; a capturing
// lambda would not convert to it.
struct FactorCase {
    const char* name;
    void (*setUp)(AbfHeader&);
    int channel;
    float factor;
    float shift;
};

TEST(AbfAdcToUserFactors, Table) {
    const FactorCase cases[] = {
        {"plain", [](AbfHeader&) {}, 0, 10.0f / 0.01f / 32768.0f, 0.0f},
        {"gain", [](AbfHeader& h) { h.fADCProgrammableGain[2] = 4.0f; }, 2,
         10.0f / (0.01f * 4.0f) / 32768.0f, 0.0f},
        {"zero scale factor counts as 1", [](AbfHeader& h) { h.fInstrumentScaleFactor[0] = 0.0f; },
         0, 10.0f / 32768.0f, 0.0f},
        {"zero gain counts as 1", [](AbfHeader& h) { h.fADCProgrammableGain[0] = 0.0f; }, 0,
         10.0f / 32768.0f, 0.0f},
        {"negative scale keeps its sign", [](AbfHeader& h) { h.fInstrumentScaleFactor[6] = -0.1f; },
         6, 10.0f / -0.1f / 32768.0f, 0.0f},
        {"signal gain and offset unused without conditioner",
         [](AbfHeader& h) {
             h.fSignalGain[0] = 2.0f;
             h.fSignalOffset[0] = 3.0f;
             h.fInstrumentOffset[0] = 5.0f;
         },
         0, 10.0f / 0.01f / 32768.0f, 5.0f},
        {"signal gain and offset with conditioner",
         [](AbfHeader& h) {
             // With nSignalType at 1 the signal gain joins the divisor and the signal offset is
             // subtracted from the instrument offset: the shift is 5 - 3 = 2, and the factor
             // halves from about 0.0305 to 0.0153.
             h.nSignalType = 1;
             h.fSignalGain[0] = 2.0f;
             h.fSignalOffset[0] = 3.0f;
             h.fInstrumentOffset[0] = 5.0f;
         },
         0, 10.0f / (0.01f * 2.0f) / 32768.0f, 2.0f},
        {"telegraph on",
         [](AbfHeader& h) {
             h.nTelegraphEnable[1] = 1;
             h.fTelegraphAdditGain[1] = 5.0f;
         },
         1, 10.0f / (0.01f * 5.0f) / 32768.0f, 0.0f},
        {"telegraph enable other than 1 counts as on",
         [](AbfHeader& h) {
             h.nTelegraphEnable[1] = 2387;
             h.fTelegraphAdditGain[1] = 5.0f;
         },
         1, 10.0f / (0.01f * 5.0f) / 32768.0f, 0.0f},
        {"telegraph off ignores its gain", [](AbfHeader& h) { h.fTelegraphAdditGain[1] = 5.0f; }, 1,
         10.0f / 0.01f / 32768.0f, 0.0f},
        {"another channel's telegraph",
         [](AbfHeader& h) {
             h.nTelegraphEnable[3] = 1;
             h.fTelegraphAdditGain[3] = 5.0f;
         },
         1, 10.0f / 0.01f / 32768.0f, 0.0f},
        {"channel outside 0..15", [](AbfHeader&) {}, 16, 1.0f, 0.0f},
        {"negative channel", [](AbfHeader&) {}, -1, 1.0f, 0.0f},
    };
    for (const FactorCase& c : cases) {
        AbfHeader h = scaledHeader();
        c.setUp(h);
        // Both start at values that no case expects, so a call that leaves its outputs unwritten
        // fails, also for the channels out of range, which must yield 1 and 0.
        float factor = 0.0f, shift = -1.0f;
        abfAdcToUserFactors(h, c.channel, factor, shift);
        EXPECT_FLOAT_EQ(factor, c.factor) << c.name;
        EXPECT_FLOAT_EQ(shift, c.shift) << c.name;
    }
}

// The offset is not checked, so the caller must keep the whole field inside bytes. The pointer
// lasts only until the string is resized.
unsigned char* at(std::string& bytes, int offset) {
    return reinterpret_cast<unsigned char*>(bytes.data()) + offset;
}

// Hands over at most 6144 header bytes but the full size of the file, which the parser needs apart
// from the buffer's length. A result of 0 means success.
int parse(const std::string& bytes, AbfHeader& h) {
    abfInitHeader(h);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return abfParseHeader(b, bytes.size() < 6144 ? bytes.size() : 6144,
                          static_cast<int64_t>(bytes.size()), h);
}

// Below version 1.6 bytes 2048 and on are samples: the telegraph fields read there would be
// garbage, and the autosample block says which channel has a telegraph.
TEST(Abf1Header, ShortHeaderTelegraphs) {
    struct Case {
        const char* name;
        float version;
        int16_t autosampleEnable;
        int16_t autosampleChannel;
        float expectedFactor;
    };
    const float plain = 10.0f / 0.01f / 32768.0f;
    const Case cases[] = {
        {"short, autosample off", 1.3f, 0, 0, plain},
        {"short, autosample on channel 0", 1.3f, 1, 0, 10.0f / (0.01f * 5.0f) / 32768.0f},
        {"short, autosample manual", 1.3f, 2, 0, 10.0f / (0.01f * 5.0f) / 32768.0f},
        {"short, autosample on another channel", 1.3f, 1, 3, plain},
        {"short, autosample channel out of range", 1.3f, 1, 40, plain},
        {"long header ignores the autosample block", 1.83f, 1, 0, plain},
    };
    for (const Case& c : cases) {
        // 4000 samples of two bytes carry even a file with a 2048-byte header to byte 10048, so
        // the patches below land inside the string.
        SyntheticAbf rec = singleChannelRecording(std::vector<float>(4000, 0.0f), 50.0f);
        rec.fileVersion = c.version;
        rec.autosampleEnable = c.autosampleEnable;
        rec.autosampleAdcNum = c.autosampleChannel;
        rec.autosampleAdditGain = 5.0f;
        std::string bytes = syntheticAbfBytes(rec);
        // In a long header these bytes are the real telegraph fields, and the patch would switch
        // channel 0's telegraph on and spoil the plain factor expected there.
        if (c.version < 1.6f) {
            // Samples where a long header keeps its telegraphs.
            storeI16(at(bytes, abf1::kTelegraphEnable), 2387);
            // Taken as a gain, this would push the factor to about 1e31, so a wrong read cannot
            // pass unnoticed.
            storeF32(at(bytes, abf1::kTelegraphAdditGain), 3.1e-33f);
        }
        AbfHeader h;
        ASSERT_EQ(parse(bytes, h), 0) << c.name;
        EXPECT_EQ(h.headerBytes, c.version < 1.6f ? 2048 : 6144) << c.name;
        float factor = 0.0f, shift = 0.0f;
        abfAdcToUserFactors(h, 0, factor, shift);
        EXPECT_FLOAT_EQ(factor, c.expectedFactor) << c.name;
    }
}

TEST(Abf1Header, FieldsAtTheirOffsets) {
    SyntheticAbf rec;
    rec.operationMode = kAbfEpisodic;
    rec.sweepSamples = 500;
    // Neither channel is 0 and they are not adjacent, so a sequence read from the wrong place does
    // not match by chance.
    rec.samplingSeq = {4, 9};
    rec.samples.assign(2, std::vector<float>(1500, 0.0f));
    rec.sampleIntervalUs = 40.0f;
    rec.adc[4].units = "nA";
    rec.dataSectionBlock = 20;
    rec.trailingBytes = 100;
    const std::string bytes = syntheticAbfBytes(rec);
    AbfHeader h;
    ASSERT_EQ(parse(bytes, h), 0);
    EXPECT_FLOAT_EQ(h.fFileVersionNumber, 1.83f);
    EXPECT_EQ(h.nOperationMode, 5);
    // Counts the samples of both channels together: 2 x 1500. Each channel's 1500 samples make 3
    // sweeps of 500.
    EXPECT_EQ(h.lActualAcqLength, 3000);
    EXPECT_EQ(h.lActualEpisodes, 3);
    EXPECT_EQ(h.lDataSectionPtr, 20);
    EXPECT_EQ(h.nDataFormat, 0);
    EXPECT_EQ(h.nADCNumChannels, 2);
    // The header holds the interval between successive conversions, 40 us per channel / 2
    // channels, and likewise counts 2 x 500 samples per episode.
    EXPECT_FLOAT_EQ(h.fADCSampleInterval, 20.0f);
    EXPECT_EQ(h.lNumSamplesPerEpisode, 1000);
    EXPECT_EQ(h.nADCSamplingSeq[0], 4);
    EXPECT_EQ(h.nADCSamplingSeq[1], 9);
    EXPECT_EQ(h.nADCSamplingSeq[2], -1);
    // Units are padded with spaces to 8 characters, so the length is given explicitly instead of
    // relying on a terminator.
    EXPECT_EQ(std::string(h.sADCUnits[4], 8), "nA      ");
    EXPECT_EQ(h.fileBytes, static_cast<int64_t>(bytes.size()));
    // The data starts at block 20 of 512 bytes, 10240, and 3000 two-byte samples end it at 16240.
    // The 100 trailing bytes count towards the file but not the data.
    EXPECT_EQ(h.dataSectionEnd, 20 * 512 + 3000 * 2);
    EXPECT_EQ(h.fileBytes, h.dataSectionEnd + 100);
}

TEST(AbfFrameGeometry, SweepCount) {
    struct Case {
        const char* name;
        int32_t acq, perEpisode, episodes, channels;
        int32_t frameSamples, frameCount;
    };
    // Acquisition and episode lengths count all channels, while frameSamples is per channel: 1500
    // / 2 = 750. In the partial case 5000 / 1500 is 3.33, rounded up to 4.
    const Case cases[] = {
        {"header count", 6000, 1500, 4, 1, 1500, 4},
        {"fewer sweeps than the data holds", 6000, 1500, 3, 1, 1500, 3},
        {"count 0: the sweeps in the data", 6000, 1500, 0, 1, 1500, 4},
        {"count above the data: the sweeps in the data", 6000, 1500, 9, 1, 1500, 4},
        {"partial last sweep counted", 5000, 1500, 0, 1, 1500, 4},
        {"two channels", 6000, 1500, 2, 2, 750, 2},
    };
    for (const Case& c : cases) {
        AbfHeader h = scaledHeader();
        h.nOperationMode = kAbfEpisodic;
        h.lActualAcqLength = c.acq;
        h.lNumSamplesPerEpisode = c.perEpisode;
        h.lActualEpisodes = c.episodes;
        h.nADCNumChannels = static_cast<int16_t>(c.channels);
        // The frame length goes in as 2048 and must come back replaced by the sweep length.
        int32_t frame = 2048, count = 0;
        ASSERT_EQ(abfFrameGeometry(h, frame, count), 0) << c.name;
        EXPECT_EQ(frame, c.frameSamples) << c.name;
        EXPECT_EQ(count, c.frameCount) << c.name;
    }
}

TEST(AbfHandle, OpenReadCloseAndCloseAgain) {
    test::TempDir dir;
    const std::string path = dir.file("a.abf");
    ASSERT_TRUE(
        writeSyntheticAbf(path, singleChannelRecording(std::vector<float>(5000, 1.0f), 50.0f)));
    AbfHeader h;
    AbfHandle handle;
    int32_t frame = 2048, count = 0;
    int error = -1;
    abfInitHeader(h);
    // Opening and closing return 1 on success, the reverse of abfParseHeader and abfFrameGeometry,
    // where 0 is success.
    ASSERT_EQ(abfOpenRead(path, handle, 0, h, frame, count, error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_NE(handle.file, nullptr);
    EXPECT_EQ(frame, 2048);
    // 5000 samples fill two frames of 2048, and the remaining 904 make a third.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(abfClose(handle, error), 1);
    EXPECT_EQ(error, 0);
    // The first close must leave the handle marked as not open, so that a repeated call reports an
    // error instead of closing the same file twice.
    EXPECT_EQ(abfClose(handle, error), 0);
    EXPECT_EQ(error, kAbfErrNotOpen);
}

}  // namespace
}  // namespace mv

// Files the reader must refuse: each gives its own text after the fixed message, result 0, and
// leaves the recording geometry and the parameters as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "base/little_endian.h"
#include "params/detect_params.h"
#include "recording/abf1_layout.h"
#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// The pointer is good until the string is next resized or reassigned. The offset is not checked.
unsigned char* at(std::string& bytes, int offset) {
    return reinterpret_cast<unsigned char*>(bytes.data()) + offset;
}

// A recording the reader accepts, to be spoiled by the cases. The version decides the header
// length: 1.3 gives the short header and 1.83 the long one. `mode` only chooses between three
// sweeps of 1000 samples and a continuous recording, so any value other than kAbfEpisodic gives
// the same file.
std::string validFile(float version = 1.83f, int16_t mode = 3) {
    std::vector<float> pA(3000, 1.0f);
    SyntheticAbf rec = singleChannelRecording(pA, 50.0f, mode == kAbfEpisodic ? 1000 : 0);
    rec.fileVersion = version;
    return syntheticAbfBytes(rec);
}

// `bytes` builds the file when the test asks for it. The last two members go into the parameters,
// and their defaults suit the cases where the file itself is at fault.
struct BadCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* problem;  // the text after the path
    char overrideFrameLength = 'N';
    int32_t frameLength = 2048;
};

// Applies the patch to the finished bytes, after the writer is done, so that it can set values the
// writer might not produce.
std::string patched(std::function<void(std::string&)> patch, float version = 1.83f,
                    int16_t mode = 3) {
    std::string b = validFile(version, mode);
    patch(b);
    return b;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<BadCase> badCases() {
    using namespace abf1;
    // The outer lambda returns a maker that runs later, so it copies its arguments. The inner one
    // may capture by reference because patched calls it before returning.
    auto i16 = [](int offset, int16_t v, float version = 1.83f, int16_t mode = 3) {
        return [=] {
            return patched([&](std::string& b) { storeI16(at(b, offset), v); }, version, mode);
        };
    };
    // Takes a mode because the sweep length cases need an episodic file. In a continuous recording
    // that field does not decide the frames.
    auto i32 = [](int offset, int32_t v, int16_t mode = 3) {
        return [=] {
            return patched([&](std::string& b) { storeI32(at(b, offset), v); }, 1.83f, mode);
        };
    };
    auto f32 = [](int offset, float v) {
        return [=] { return patched([&](std::string& b) { storeF32(at(b, offset), v); }); };
    };
    const std::string notAbf = "is not an ABF file (no \"ABF \" or \"ABF2\" signature)";
    // Each value sits on or just past a limit where there is one: 17 channels, channel 16, and a
    // sweep of 2^24 + 1 samples against a limit of 16777216. Data pointers count blocks of 512
    // bytes, so 2 means byte 1024, inside the long header, and 1000 means byte 512000, far past
    // the end. The last three cases use a valid file and fail on the frame length; 'Y' makes that
    // length apply to sweeps too.
    return {
        {"empty file", [] { return std::string(); },
         "is not an ABF file (no \"ABF \" or \"ABF2\" signature)"},
        {"text file", [] { return std::string("hello, this is not a recording\n"); },
         "is not an ABF file (no \"ABF \" or \"ABF2\" signature)"},
        {"other signature", [] { return patched([](std::string& b) { b[3] = 'X'; }); },
         "is not an ABF file (no \"ABF \" or \"ABF2\" signature)"},
        // Read as ABF 2, the version byte @7 is the top byte of the f32 1.83.
        {"ABF 2 signature on an ABF 1.x file",
         [] { return patched([](std::string& b) { b[3] = '2'; }); },
         "is an ABF 2 file of an unknown version"},
        {"long header cut", [] { return validFile().substr(0, 6000); }, "ends inside its header"},
        {"short header cut", [] { return validFile(1.3f).substr(0, 2000); },
         "ends inside its header"},
        {"Microsoft reals", i16(kMsBinFormat, 1), "stores its header in Microsoft binary reals"},
        {"no channel", i16(kAdcNumChannels, 0), "has a channel count outside 1..16"},
        {"negative channels", i16(kAdcNumChannels, -2), "has a channel count outside 1..16"},
        {"17 channels", i16(kAdcNumChannels, 17), "has a channel count outside 1..16"},
        {"interval 0", f32(kAdcSampleInterval, 0.0f),
         "has a sample interval that is not a positive number"},
        {"interval negative", f32(kAdcSampleInterval, -50.0f),
         "has a sample interval that is not a positive number"},
        {"interval NaN", f32(kAdcSampleInterval, kNaN),
         "has a sample interval that is not a positive number"},
        {"interval infinite", f32(kAdcSampleInterval, kInf),
         "has a sample interval that is not a positive number"},
        {"data pointer negative", i32(kDataSectionPtr, -1),
         "has its data section inside the header or past the end"},
        {"data pointer past the end", i32(kDataSectionPtr, 1000),
         "has its data section inside the header or past the end"},
        {"data pointer in the header", i32(kDataSectionPtr, 2),
         "has its data section inside the header or past the end"},
        {"sample count negative", i32(kActualAcqLength, -5), "has a negative sample count"},
        {"sample count 0", i32(kActualAcqLength, 0), "holds no samples"},
        {"sweep length 0", i32(kNumSamplesPerEpisode, 0, kAbfEpisodic),
         "has sweeps of less than one sample per channel"},
        {"sweep length negative", i32(kNumSamplesPerEpisode, -1000, kAbfEpisodic),
         "has sweeps of less than one sample per channel"},
        {"sweep too long", i32(kNumSamplesPerEpisode, (1 << 24) + 1, kAbfEpisodic),
         "has sweeps longer than 16777216 samples"},
        {"resolution 0", i32(kAdcResolution, 0), "has an ADC resolution of 0 or below"},
        {"sampling sequence -1", i16(kAdcSamplingSeq, -1),
         "samples first an ADC channel outside 0..15"},
        {"sampling sequence 16", i16(kAdcSamplingSeq, 16),
         "samples first an ADC channel outside 0..15"},
        {"range NaN", f32(kAdcRange, kNaN), "has an ADC scaling that is not a finite number"},
        {"frame length 0", [] { return validFile(); },
         "cannot be cut into frames of less than 1 sample", 'N', 0},
        {"frame length negative", [] { return validFile(); },
         "cannot be cut into frames of less than 1 sample", 'N', -64},
        {"frame length 0 over sweeps", [] { return validFile(1.83f, kAbfEpisodic); },
         "cannot be cut into frames of less than 1 sample", 'Y', 0},
    };
}

// What a run does first: open the recording and cut it into frames under `p`, each failure
// reported as "Error opening file".
bool openForRun(const DetectParams& p, const std::string& path, Host& host) {
    // Both steps get the same prefix, so the user sees the same message whichever one fails.
    const std::optional<Recording> r = openRecording(path, host, "Error opening file\n");
    FrameGeometry g;
    // The geometry is worked out only if the file opened. This keeps a failure to one message and
    // avoids reading an empty optional. Bad frame lengths are refused in this second step.
    return r && frameGeometryFor(*r, p, g, host, "Error opening file\n");
}

// Runs each case through both entry points, examineRecording and openForRun, which must give the
// same reason after their different first lines.
TEST(AbfBadInput, EachCaseIsRefusedWithItsReasonAndChangesNothing) {
    test::TempDir dir;
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("bad.abf");
        test::writeFileBytes(path, c.bytes());
        DetectParams p;
        // Set before the call, with values that differ from what a successful examination would
        // leave, so that any write to them on the failure path shows up below.
        p.overrideFrameLength = c.overrideFrameLength;
        p.frameLength = c.frameLength;
        p.lastFrame = 77;
        std::snprintf(p.frameList, sizeof p.frameList, "3..9");
        test::RecordingHost host;

        EXPECT_FALSE(examineRecording(p, path, host));
        // Must hold before the messages are indexed. Exactly one also means that a failure is not
        // reported a second time further up.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].caption, "Error");
        EXPECT_EQ(host.messages[0].text,
                  "Error opening file in GetInfo\n" + path + " " + c.problem);
        EXPECT_EQ(p.lastFrame, 77);
        EXPECT_EQ(p.frameLength, c.frameLength);
        EXPECT_STREQ(p.frameList, "3..9");

        // Uses the same `p`, which the checks above have just shown to be unchanged. The host
        // keeps the first message, so the new one has index 1.
        EXPECT_FALSE(openForRun(p, path, host));
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1].text, "Error opening file\n" + path + " " + c.problem);
    }
}

// These fail before any header is read. A directory has a text of its own, because on some
// platforms opening one for reading succeeds and the trouble appears only at the first read.
TEST(AbfBadInput, MissingFileAndDirectory) {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams p;
    const std::string missing = dir.file("absent.abf");
    EXPECT_FALSE(examineRecording(p, missing, host));
    EXPECT_FALSE(examineRecording(p, dir.path.string(), host));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "Error opening file in GetInfo\n" + missing + " cannot be opened for reading");
    EXPECT_EQ(host.messages[1].text,
              "Error opening file in GetInfo\n" + dir.path.string() + " is not a regular file");
}

TEST(AbfBadInput, EveryErrorNumberHasItsOwnText) {
    std::set<std::string> texts;
    char buffer[512];
    // Relies on the error numbers being contiguous from kAbfErrOpen to kAbfErrLast. A new error
    // has to lie in this range and bring its own text, or the test fails.
    for (int e = kAbfErrOpen; e <= kAbfErrLast; ++e) {
        ASSERT_EQ(abfErrorText(e, "x.abf", buffer, sizeof buffer), 1) << e;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the file name and a space.
        EXPECT_EQ(std::string(buffer).rfind("x.abf ", 0), 0u) << buffer;
        // `second` is false when the set already holds the text, which catches two errors sharing
        // one wording.
        EXPECT_TRUE(texts.insert(buffer).second) << buffer;
    }
    // Numbers without a text, 0 among them, must return 0 and leave the caller's buffer as it was.
    std::strcpy(buffer, "kept");
    EXPECT_EQ(abfErrorText(0, "x.abf", buffer, sizeof buffer), 0);
    EXPECT_EQ(abfErrorText(999, "x.abf", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "kept");
    // Twelve bytes hold eleven characters and the NUL, so the message is cut after "x.abf is no".
    // The result is still 1: a cut text counts as a text.
    char small[12];
    EXPECT_EQ(abfErrorText(kAbfErrNotAbf, "x.abf", small, sizeof small), 1);
    EXPECT_STREQ(small, "x.abf is no");
}

// A file that ends inside its data section is read: the missing samples are raw 0.
TEST(AbfBadInput, FileEndingInsideTheDataIsReadWithZeros) {
    test::TempDir dir;
    std::vector<float> pA(5000, 0.0f);
    // A sawtooth from 0 to 49.5 pA that repeats every 100 samples, so neighbouring samples differ
    // and a shift by one would be seen.
    for (std::size_t i = 0; i < pA.size(); ++i) pA[i] = static_cast<float>(i % 100) * 0.5f;
    SyntheticAbf rec = singleChannelRecording(pA, 50.0f);
    rec.adc[0].instrumentOffset = 7.0f;  // raw 0 reads as 7 pA
    rec.adc[0].instrumentScaleFactor = 0.01f;
    // The odd byte checks that half a sample is not taken for a whole one. The last good sample is
    // number 2999.
    rec.truncateTo = kAbfLongHeader + 2 * 3000 + 1;  // 3000 samples and half of the next
    // Raises the values by the offset, so that they run from 7 to 56.5. `rec` holds its own copy
    // of the earlier values, so the next line has to store them again. From here on `pA` is both
    // what the file contains and what the trace should show.
    for (std::size_t i = 0; i < pA.size(); ++i) pA[i] += 7.0f;
    rec.samples[0] = pA;
    const std::string path = dir.file("cut.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, rec));
    test::RecordingHost host;
    DetectParams p;
    p.autoShiftBaseline = 'N';
    p.filterHz = 0.0f;
    FrameGeometry g;
    const std::optional<Recording> r = examineRecording(p, path, host, &g);
    ASSERT_TRUE(r);
    EXPECT_EQ(g.frameCount, 3);  // counted from the header, not from the file's length
    FrameTraces t;
    t.allocate(g.readSamples);
    ReadFrame(*r, g, p, 2, t);
    // Frame 2 starts at sample 2048; samples 2048..2999 are in the file, 3000.. are not.
    for (int i = -200; i < 952; ++i) {
        // Negative indices reach into the samples before the frame: i = -200 is sample 1848 and i
        // = 951 is sample 2999, the last in the file. At i = 48 the value is 48 × 0.5 + 7 = 31 pA.
        // The tolerance allows for rounding to whole ADC steps.
        ASSERT_NEAR(t.currentAt[i], pA[static_cast<std::size_t>(2048 + i)], 0.02f) << i;
    }
    // Past the end of the file the last sample read is repeated.
    for (int i = 952; i < g.frameSamples + kLookAhead; ++i)
        ASSERT_EQ(t.currentAt[i], t.currentAt[951]) << i;
    // A frame wholly past the end of the file has no sample to repeat: raw 0 throughout, flat,
    // so that nothing can be detected there.
    ReadFrame(*r, g, p, 3, t);
    // Frame 3 starts at sample 4096, and even its lead-in from 3896 lies past the 3000 samples
    // present. Raw 0 scales to 0 and the offset adds 7, so the comparison can be exact.
    for (int i = -200; i < g.frameSamples + kLookAhead; ++i) ASSERT_EQ(t.currentAt[i], 7.0f);
    // The short file is accepted without a message to the user.
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace mv

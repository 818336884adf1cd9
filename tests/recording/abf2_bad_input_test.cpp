// ABF 2 files the reader must refuse: each gives its own text after the fixed message, result 0,
// through the file reader (examineRecording, the opening of a run) and the in-memory one
// (abfParseHeader) alike. Field offsets are written out here rather than taken from the reader's
// layout header.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "base/little_endian.h"
#include "params/detect_params.h"
#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf2.h"

namespace mv {
namespace {

// Two channels (physical 0 and 3), three sweeps of 500 samples: protocol in block 1, ADC
// records in block 2, strings in block 3, data from block 4 (2048) to 8048, synch array at 8192.
SyntheticAbf baseRecording() {
    // Each channel holds 1500 values and a sweep takes 500 per channel, which gives three sweeps.
    // The two channels together make 3000 int16 samples, or 6000 bytes, so the data runs from 2048
    // to 8048. The patches below count on these figures.
    SyntheticAbf rec;
    rec.operationMode = 5;
    rec.sweepSamples = 500;
    rec.samplingSeq = {0, 3};
    rec.samples = {std::vector<float>(1500, 5.0f), std::vector<float>(1500, -5.0f)};
    rec.adc[3].units = "mV";
    return rec;
}

// A file image with the offsets its writer reported. The helpers turn a section and a field into a
// pointer for the store functions. They do no bounds check, so a patch has to stay inside the
// bytes it was given.
struct Image {
    std::string bytes;
    SyntheticAbf2Layout layout;
    unsigned char* at(int64_t offset) {
        // The address is worked out afresh on each call, because a patch that resizes `bytes` may
        // move the buffer. Don't keep a returned pointer across a resize.
        return reinterpret_cast<unsigned char*>(bytes.data()) + offset;
    }
    // Section map entry k: +0 block, +4 record size, +8 count.
    unsigned char* entry(int k, int field) { return at(76 + 16 * k + field); }
    unsigned char* protocol(int field) { return at(layout.protocolStart + field); }
    // Records are 128 bytes apart in the base image. `record` is the position in the ADC section,
    // not the physical channel: record 1 describes channel 3.
    unsigned char* adc(int record, int field) { return at(layout.adcStart + 128 * record + field); }
};

// Writes the low half first, as little-endian order needs. Going through uint64_t keeps the shift
// well defined for negatives: -1 fills both halves with FFFFFFFF. For 2^40 the low half is 0 and
// the high half 256, so a reader that looked at 32 bits would see a count of 0.
void storeI64(unsigned char* p, int64_t v) {
    storeU32(p, static_cast<uint32_t>(static_cast<uint64_t>(v)));
    storeU32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

Image baseImage() {
    Image m;
    m.bytes = syntheticAbf2Bytes(baseRecording(), &m.layout);
    return m;
}

using Patch = std::function<void(Image&)>;

// One way to spoil the base image. `problem` is the text expected after the path and a space, and
// it must match to the letter.
struct BadCase {
    const char* name;
    Patch patch;
    const char* problem;
};

// Positions in the section map, whose entries are 16 bytes long from offset 76: the strings entry
// lies at 76 + 144 = 220 and the data entry at 236.
constexpr int kProtocol = 0, kAdc = 1, kStrings = 9, kData = 10;
constexpr int kBlock = 0, kSize = 4, kCount = 8;

// Captures by value, since the patch runs long after this call has returned. The same holds for
// the two makers below.
Patch u32(int k, int field, uint32_t v) {
    return [=](Image& m) { storeU32(m.entry(k, field), v); };
}
// Overwrites the full eight bytes of the count, so that no part of the old value is left in the
// high half.
Patch count(int k, int64_t v) {
    return [=](Image& m) { storeI64(m.entry(k, kCount), v); };
}
// The index is four bytes at 78, so it ends at 82. That is why a record size of 81 is among the
// sizes refused as too small.
Patch unitsIndex(int record, int32_t v) {
    return [=](Image& m) { storeI32(m.adc(record, 78), v); };
}

// These texts are shared by several cases. A section that is absent, starts past the end or runs
// past the end gives the same answer.
const char* const kNoProtocol = "has no protocol section inside the file";
const char* const kNoAdc = "has no ADC section inside the file";
const char* const kNoData = "has no data section inside the file";
const char* const kUnits = "names a units string that its strings section does not hold";
// The format and the record size must agree in both directions: the cases change the size to 4
// under int16 data, and the format at offset 30 to real data under a size of 2.
const char* const kSampleSize = "has a data sample size that disagrees with its data format";
const char* const kDataCount = "has a data section whose sample count disagrees with its size";
// The overlap cases move the data to block 1, 2 or 3. Even from block 3 its 6000 bytes end at 1536
// + 6000 = 7536, inside the 8216-byte file, so the bounds check passes and the overlap check has
// to refuse them.
const char* const kOverlap = "has its data section over its protocol, ADC or strings section";
const char* const kAdcNumber = "has an ADC record for a channel outside 0..15";

// Each patch breaks one thing and leaves the rest valid, so that the expected check is the one
// that answers. For example, 17 ADC records of 128 bytes end at 1024 + 2176 = 3200, still inside
// the file, so the channel limit refuses them and not the bounds check. A protocol at block 16
// starts at 8192, with 24 bytes left to read.
std::vector<BadCase> badCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"major version 3", [](Image& m) { m.bytes[7] = 3; },
         "is an ABF 2 file of an unknown version"},
        {"major version 1", [](Image& m) { m.bytes[7] = 1; },
         "is an ABF 2 file of an unknown version"},
        {"cut inside the file header", [](Image& m) { m.bytes.resize(300); },
         "ends inside its header"},
        {"file header alone", [](Image& m) { m.bytes.resize(512); }, kNoProtocol},

        {"protocol absent", u32(kProtocol, kBlock, 0), kNoProtocol},
        {"protocol past the end", u32(kProtocol, kBlock, 1000), kNoProtocol},
        {"protocol runs past the end", u32(kProtocol, kBlock, 16), kNoProtocol},
        {"protocol record size 0", u32(kProtocol, kSize, 0),
         "has a protocol record too small to read"},
        {"protocol record size 139", u32(kProtocol, kSize, 139),
         "has a protocol record too small to read"},
        {"protocol record size 4 GB", u32(kProtocol, kSize, 0xFFFFFFFFu), kNoProtocol},
        {"protocol count 0", count(kProtocol, 0), kNoProtocol},
        {"protocol count past the end", count(kProtocol, 1000000), kNoProtocol},

        {"ADC absent", u32(kAdc, kBlock, 0), kNoAdc},
        {"ADC past the end", u32(kAdc, kBlock, 0x7FFFFFFF), kNoAdc},
        {"ADC record size 0", u32(kAdc, kSize, 0), "has ADC records too small to read"},
        {"ADC record size 81", u32(kAdc, kSize, 81), "has ADC records too small to read"},
        {"ADC count 0", count(kAdc, 0), kNoAdc},
        {"ADC count negative", count(kAdc, -1), kNoAdc},
        {"ADC count 2^40", count(kAdc, int64_t{1} << 40), kNoAdc},
        {"ADC count 17", count(kAdc, 17), "has a channel count outside 1..16"},
        {"first record channel 16", [](Image& m) { storeI16(m.adc(0, 0), 16); }, kAdcNumber},
        {"second record channel -1", [](Image& m) { storeI16(m.adc(1, 0), -1); }, kAdcNumber},

        {"strings past the end", u32(kStrings, kBlock, 5000),
         "has its strings section outside the file"},
        {"strings size beyond the file", u32(kStrings, kSize, 100000),
         "has its strings section outside the file"},
        {"strings size 0", u32(kStrings, kSize, 0),
         "has a strings section shorter than its header"},
        {"strings size 43", u32(kStrings, kSize, 43),
         "has a strings section shorter than its header"},
        {"units index above the count", unitsIndex(0, 99), kUnits},
        {"units index negative", unitsIndex(1, -1), kUnits},
        {"units index within the count, past the strings held",
         [](Image& m) {
             // The count goes up together with the index. With the count alone as the limit, index
             // 40 of 50 would pass, so the reader has to notice that the strings run out first.
             storeI64(m.entry(kStrings, kCount), 50);
             storeI32(m.adc(1, 78), 40);
         },
         kUnits},
        {"units index without a strings section", u32(kStrings, kBlock, 0), kUnits},

        {"data absent", u32(kData, kBlock, 0), kNoData},
        {"data past the end", u32(kData, kBlock, 17), kNoData},
        {"data record size 0", u32(kData, kSize, 0), kSampleSize},
        {"data record size 4 for int16", u32(kData, kSize, 4), kSampleSize},
        {"real data of record size 2", [](Image& m) { storeU16(m.at(30), 1); }, kSampleSize},
        {"data count negative", count(kData, -1), kDataCount},
        {"data count past the end", count(kData, 3000 + 4000), kDataCount},
        {"data count 2^62", count(kData, int64_t{1} << 62), kDataCount},
        {"data over the ADC records", u32(kData, kBlock, 2), kOverlap},
        {"data over the strings", u32(kData, kBlock, 3), kOverlap},
        {"data over the protocol", u32(kData, kBlock, 1), kOverlap},

        // The checks every format shares.
        {"data count 0", count(kData, 0), "holds no samples"},
        {"sequence interval 0", [](Image& m) { storeF32(m.protocol(2), 0.0f); },
         "has a sample interval that is not a positive number"},
        {"sequence interval NaN", [=](Image& m) { storeF32(m.protocol(2), nan); },
         "has a sample interval that is not a positive number"},
        {"sweep length 0", [](Image& m) { storeI32(m.protocol(22), 0); },
         "has sweeps of less than one sample per channel"},
        {"resolution 0", [](Image& m) { storeI32(m.protocol(118), 0); },
         "has an ADC resolution of 0 or below"},
        {"range NaN", [=](Image& m) { storeF32(m.protocol(110), nan); },
         "has an ADC scaling that is not a finite number"},
    };
}

// Formats the error for a file called "f" and skips the two characters "f ", which leaves the bare
// problem text. A number without a text gives a placeholder that matches no case.
std::string problemText(int error) {
    char buffer[512];
    if (!abfErrorText(error, "f", buffer, sizeof buffer)) return "(no text)";
    return std::string(buffer + 2);
}

// Shows that the unpatched image is accepted. Without this, a refusal in the next test could come
// from the base image and not from the patch.
TEST(Abf2BadInput, BaseImageIsRead) {
    Image m = baseImage();
    ASSERT_EQ(m.layout.dataStart, 2048);
    ASSERT_EQ(m.bytes.size(), 8192u + 24u);
    AbfHeader h;
    abfInitHeader(h);
    EXPECT_EQ(abfParseHeader(m.at(0), m.bytes.size(), static_cast<int64_t>(m.bytes.size()), h),
              kAbfOk);
    EXPECT_EQ(h.nADCNumChannels, 2);
    // ADC fields are indexed by physical channel, hence 3 for the second channel sampled. The
    // field is blank-padded, so two characters are taken by length.
    EXPECT_EQ(std::string(h.sADCUnits[3], 2), "mV");
}

TEST(Abf2BadInput, EachCaseIsRefusedWithItsReason) {
    test::TempDir dir;
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        // A new image for each case, so patches don't add up.
        Image m = baseImage();
        c.patch(m);

        AbfHeader h;
        abfInitHeader(h);
        // Taken after the patch, because some patches shorten the file.
        const int64_t size = static_cast<int64_t>(m.bytes.size());
        EXPECT_EQ(problemText(abfParseHeader(m.at(0), m.bytes.size(), size, h)), c.problem);

        const std::string path = dir.file("bad.abf");
        test::writeFileBytes(path, m.bytes);
        test::RecordingHost host;
        DetectParams p;
        // A marker value that a refused file must leave alone.
        p.lastFrame = 77;
        EXPECT_FALSE(examineRecording(p, path, host));
        // Stops here if the message is missing, as the next line indexes it. The host keeps its
        // messages, so the second open below is expected to bring the total to two.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  "Error opening file in GetInfo\n" + path + " " + c.problem);
        EXPECT_EQ(p.lastFrame, 77);
        EXPECT_FALSE(openRecording(path, host, "Error opening file\n"));
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1].text, "Error opening file\n" + path + " " + c.problem);
    }
}

// A section that the in-memory image does not hold cannot be read, whatever the file's size.
TEST(Abf2BadInput, SectionBeyondTheImageIsAReadError) {
    // The stated file size is the full 8216 bytes, so the sections pass as being inside the file.
    // The image stops at 1100, though, within the first ADC record (1024 to 1152), which gives a
    // read error and not the "no ADC section" text.
    Image m = baseImage();
    AbfHeader h;
    abfInitHeader(h);
    EXPECT_EQ(abfParseHeader(m.at(0), 1100, static_cast<int64_t>(m.bytes.size()), h), kAbfErrRead);
}

// More samples than a 32-bit count holds: a file above 4 GB, seen through the in-memory reader
// with the size such a file would have.
TEST(Abf2BadInput, MoreThanA32BitCountOfSamples) {
    Image m = baseImage();
    // 2^31 samples of two bytes take 4 GiB. That fits in the stated 5 GiB, so the size check
    // passes and the sample limit is what refuses the file.
    storeI64(m.entry(kData, kCount), int64_t{1} << 31);
    AbfHeader h;
    abfInitHeader(h);
    const int64_t fiveGb = int64_t{5} << 30;
    EXPECT_EQ(abfParseHeader(m.at(0), m.bytes.size(), fiveGb, h), kAbfErrTooManySamples);
    EXPECT_EQ(problemText(kAbfErrTooManySamples), "holds more than 2147483647 samples");
    // The largest even count within the limit, as two channels share the samples. Parsing succeeds
    // although the image holds just a few thousand of them, so the header parse must not touch the
    // sample data.
    storeI64(m.entry(kData, kCount), (int64_t{1} << 31) - 2);
    abfInitHeader(h);
    EXPECT_EQ(abfParseHeader(m.at(0), m.bytes.size(), fiveGb, h), kAbfOk);
    EXPECT_EQ(h.lActualAcqLength, 2147483646);
}

}  // namespace
}  // namespace mv

/*
 * Exports scan files from synthetic recordings and compares the bytes with ones assembled here by
 * hand. A recording is written to a temporary folder, opened again and passed with an event table
 * to the exporter, and the result is read back from the name derived from the data file. The
 * layout under test is a 512-byte text header followed by one record per event, each a 512-byte
 * binary header and a window of 16-bit samples. The last tests check the number notation and the
 * unit entry of the text header without a recording.
 */
#include "output/scan_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "output/event_rows.h"
#include "output/scan_header.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

using test::Row;

// Appends the low bytes of v with the least significant first, whatever the byte order of the
// machine running the test.
void putLe(std::string& bytes, uint32_t v, int size) {
    for (int b = 0; b < size; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xff);
}
// The cast to uint16_t wraps a negative count to its two's complement: -500 becomes 0xFE0C and is
// stored as 0C FE.
void putInt16(std::string& bytes, int v) {
    putLe(bytes, static_cast<uint16_t>(v), 2);
}
void putFloat(std::string& bytes, float v) {
    putLe(bytes, std::bit_cast<uint32_t>(v), 4);
}

// The bytes go through unsigned char because a plain char may be signed, and a byte from 0x80 up
// would then set all the higher bits of v.
float floatAt(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    return std::bit_cast<float>(v);
}
// The final cast to int16_t restores the sign, so 0xFE0C reads as -500.
int int16At(const std::string& bytes, std::size_t at) {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Zeros fill the block behind the entries. Entries longer than 512 bytes would be cut off without
// notice.
std::string headerBlock(const char* entries) {
    std::string block = entries;
    block.resize(512, '\0');
    return block;
}

// 1000 samples of 16-bit counts 1000 + i (0.5 pA per count) in a recording whose data section
// is followed by bytes that must never show up in a record; 0.1 ms per sample; one 256-sample
// block per record (25 samples before the event).
SyntheticAbf countsRecording() {
    std::vector<float> pA;
    for (int i = 0; i < 1000; ++i) pA.push_back(0.5f * static_cast<float>(1000 + i));
    SyntheticAbf abf = singleChannelRecording(pA, 100.0f);
    abf.adc[0].units = "(pA)";
    // The exporter has to get back to counts through this factor: 10 / (factor * 32768) is 0.5
    // again, the value expected at BC= in the header.
    abf.adc[0].instrumentScaleFactor = 10.0f / (0.5f * 32768.0f);  // 0.5 pA per count
    abf.trailingBytes = 512;
    return abf;
}

// Holds everything one export needs. The order of the members matters: dir must exist before path
// is formed from it. Event times are in ms, so at 0.1 ms per sample the three rows lie at samples
// 10, 500 and 980, which puts the first and the last window partly outside the 1000 samples.
struct Fixture {
    test::TempDir dir;
    test::RecordingHost host;
    DetectParams params;
    ProgressState progress;
    std::string path = dir.file("08901003.abf");
    EventTable table = test::makeTable({
        //  time   type  amp     rise  w25   half  w90   charge
        Row{1.0f, '1', -20.0f, 0.5f, 1.5f, 2.0f, 4.0f, -60.0f},
        Row{50.0f, '2', -30.0f, 0.6f, 1.6f, 2.1f, 4.1f, -1.0f},
        Row{98.0f, '3', -40.0f, 0.7f, 1.7f, 2.2f, -1.0f, -80.0f},
    });

    // EXPECT is used because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed write shows up again when run opens the file.
    explicit Fixture(const SyntheticAbf& abf = countsRecording()) {
        EXPECT_TRUE(writeSyntheticAbf(path, abf));
        params.exportBlocks = 1;
    }
    // Gives the exporter's own result, 1 or 0 in these tests, or -1 when the recording cannot be
    // opened, so that a failed open is not mistaken for a failed export.
    int run() {
        RecordingOpenError error;
        const std::optional<Recording> recording = Recording::open(path, error);
        EXPECT_TRUE(recording) << error.error;
        if (!recording) return -1;
        return exportScanFile(params, table, table.count(), *recording, progress, host);
    }
    std::string scan() const { return test::readFileBytes(dir.file("08901003d.sca")); }
};

// The samples of a 256-sample window whose sample j is `at(j)`.
std::string window(int (*at)(int)) {
    std::string bytes;
    for (int j = 0; j < 256; ++j) putInt16(bytes, at(j));
    return bytes;
}

// Builds the 512 bytes in front of a record's samples. The mark must have at least 8 characters,
// hence the padding blanks in the callers, and is copied without its terminating zero. Floats
// follow at three places: record number, seconds and rise at 14, amplitude and charge at 30, and
// the widths at 118 in the order half, w90, w25. Each replace puts in as many bytes as it takes
// out; otherwise everything behind it would shift.
std::string recordHeader(const char* mark, int record, float seconds, float rise, float amp,
                         float charge, float half, float w90, float w25) {
    std::string h(512, '\0');
    std::memcpy(h.data(), mark, 8);
    std::string f;
    putFloat(f, static_cast<float>(record));
    putFloat(f, seconds);
    putFloat(f, rise);
    h.replace(14, 12, f);
    f.clear();
    putFloat(f, amp);
    putFloat(f, charge);
    h.replace(30, 8, f);
    f.clear();
    putFloat(f, half);
    putFloat(f, w90);
    putFloat(f, w25);
    h.replace(118, 12, f);
    return h;
}

// With 25 samples before the event, the windows start at samples -15, 475 and 955. The first
// therefore has 15 positions to fill in front; the last has 45 real samples, 955 to 999, and 211
// filled ones.
TEST(ScanFile, ByteForByteWithEdgeFillsAtBothEnds) {
    Fixture f;
    ASSERT_EQ(f.run(), 1);
    const std::string expected =
        headerBlock(
            "DT= 0.1         \\BC= 0.5         \\GC= 10.         \\IZC= 32768.      \\"
            "AD= 10.         \\PT= 10.         \\TL= 10.         \\TU=ms\\CU=pA\\"
            "NC= 1.          \\NRQ= 1.          \\NF= 3.          \\NBF= 0.          \\"
            "NBA= 1.          \\NBD= 1.          \\IFC= 9.          \\ID= \\") +
        recordHeader("SPONT   ", 1, 0.001f, 0.5f, -20.0f, -60.0f, 2.0f, 4.0f, 1.5f) +
        // Event at sample 10: the 15 positions before the data hold its first sample.
        window([](int j) { return j < 15 ? 1000 : 1000 + j - 15; }) +
        recordHeader("EVOKED  ", 2, 0.05f, 0.6f, -30.0f, -1.0f, 2.1f, 4.1f, 1.6f) +
        window([](int j) { return 1475 + j; }) +
        recordHeader("ACCEPTED", 3, 0.098f, 0.7f, -40.0f, -80.0f, 2.2f, -1.0f, 1.7f) +
        // Event at sample 980: positions past sample 999 hold the last sample.
        window([](int j) { return j < 45 ? 1955 + j : 1999; });
    const std::string scan = f.scan();
    ASSERT_EQ(scan.size(), expected.size());
    EXPECT_EQ(scan.substr(0, 512), expected.substr(0, 512));
    // Comparing piece by piece first makes a failure name the record and the sample. The
    // comparison of the whole file afterwards would only print two long binary strings.
    for (int r = 0; r < 3; ++r) {
        const std::size_t at = 512 + 1024 * r;
        EXPECT_EQ(scan.substr(at, 512), expected.substr(at, 512)) << "record header " << r + 1;
        for (int j = 0; j < 256; ++j) {
            ASSERT_EQ(int16At(scan, at + 512 + 2 * j), int16At(expected, at + 512 + 2 * j))
                << "record " << r + 1 << " sample " << j;
        }
    }
    EXPECT_EQ(scan, expected);
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(ScanFile, EventSampleSitsAtTheTenthOfTheRecord) {
    Fixture f;
    f.params.exportBlocks = 4;  // 1024 samples, 102 before the event
    ASSERT_EQ(f.run(), 1);
    const std::string scan = f.scan();
    ASSERT_EQ(scan.size(), 512u + 3 * (512 + 2048));
    // Start of the samples of event 2: the file header, one whole record of 512 + 2048 bytes, and
    // the header of the second record, 3584 bytes in all.
    const std::size_t second = 512 + (512 + 2048) + 512;
    EXPECT_EQ(int16At(scan, second + 2 * 102), 1500);  // event 2 at sample 500
    // Offset 14 of the second record header holds the record number, which shows that the second
    // record starts where the larger window size puts it.
    EXPECT_EQ(floatAt(scan, 512 + 512 + 2048 + 14), 2.0f);
}

TEST(ScanFile, CancelLeavesMoreRecordsAnnouncedThanPresent) {
    Fixture f;
    // The button is set while the progress for record 1 is drawn. That record is still completed,
    // the export still returns 1, and the header keeps the count of 3 events.
    f.host.onDraw = [&] { f.progress.lastButton.store(ControlButton::cancel); };
    ASSERT_EQ(f.run(), 1);
    const std::string scan = f.scan();
    EXPECT_EQ(scan.size(), 512u + 1024u);  // one record
    EXPECT_NE(scan.find("NF= 3.          \\"), std::string::npos);
    ASSERT_EQ(f.host.shown.size(), 1u);
    EXPECT_EQ(f.host.shown[0].phase, "Exporting Scan File");
    EXPECT_EQ(f.host.shown[0].status, "Writing Scan record       1 of       3.");
    // One record of three shows as 34, not as 33.
    EXPECT_EQ(f.host.shown[0].percent, 34);
}

// An empty table is no failure: the file is written with its header alone.
TEST(ScanFile, NoEvents) {
    Fixture f;
    f.table = test::makeTable({});
    ASSERT_EQ(f.run(), 1);
    const std::string scan = f.scan();
    ASSERT_EQ(scan.size(), 512u);
    EXPECT_NE(scan.find("NF= 0.          \\"), std::string::npos);
}

TEST(ScanFile, RealSamplesOfTheFirstOfTwoChannelsBackToCounts) {
    // Two interleaved 4-byte real channels; the first is analysed. Its samples are counts
    // -500 + 3i scaled by 0.25 and shifted by 1; the file ends before the header's data end.
    SyntheticAbf abf;
    abf.format = SampleFormat::float32;
    abf.sampleIntervalUs = 100.0f;
    abf.samplingSeq = {0, 1};
    // The second channel keeps 1.0e6 throughout, so a sample taken from the wrong channel cannot
    // pass for an expected count.
    abf.samples.assign(2, std::vector<float>(700, 1.0e6f));
    for (int i = 0; i < 700; ++i) {
        abf.samples[0][static_cast<size_t>(i)] = static_cast<float>(-500 + 3 * i) * 0.25f + 1.0f;
    }
    abf.adc[0].instrumentScaleFactor = 10.0f / (0.25f * 32768.0f);
    abf.adc[0].instrumentOffset = 1.0f;
    // One sample of both channels takes 8 bytes, so 600 of the 700 samples remain and 599 is the
    // last one that can be read.
    abf.truncateTo = 6144 + 600 * 8;
    Fixture f(abf);
    f.table = test::makeTable({Row{1.0f, '1', -5.0f}, Row{58.0f, '2', -5.0f}});
    ASSERT_EQ(f.run(), 1);
    const std::string scan = f.scan();
    ASSERT_EQ(scan.size(), 512u + 2 * 1024u);
    EXPECT_NE(scan.find("BC= 0.25        \\"), std::string::npos);
    for (int j = 0; j < 256; ++j) {
        // Event 1 at sample 10; event 2 at sample 580, so the window runs past sample 599.
        const int first = j < 15 ? -500 : -500 + 3 * (j - 15);
        // The window of event 2 starts at 580 - 25 = 555. Positions 0 to 44 run from count 1165 to
        // 1297, and the rest repeat 1297, the count of sample 599.
        const int second = 555 + j <= 599 ? -500 + 3 * (555 + j) : -500 + 3 * 599;
        ASSERT_EQ(int16At(scan, 512 + 512 + 2 * j), first) << j;
        ASSERT_EQ(int16At(scan, 512 + 1024 + 512 + 2 * j), second) << j;
    }
}

TEST(ScanFile, Failures) {
    Fixture f;
    RecordingOpenError error;
    const std::optional<Recording> recording = Recording::open(f.path, error);
    ASSERT_TRUE(recording);
    // The results folder cannot take the file: no file.
    std::filesystem::remove(f.path);
    // A directory with the name of the scan file makes opening that file for writing fail. The
    // recording was opened beforehand, so the failure can only come from the output side.
    std::filesystem::create_directory(f.dir.file("08901003d.sca"));
    EXPECT_EQ(exportScanFile(f.params, f.table, f.table.count(), *recording, f.progress, f.host),
              0);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].caption, "Exiting on error");
    EXPECT_EQ(f.host.messages[0].text, "Couldn't open Scan output file");
}

TEST(ScanFile, DataFileRemovedAfterOpeningIsStillRead) {
    // The recording holds its file open: the records come from it, whatever became of its name.
    Fixture f;
    // Opening has to come before the removal. The scan file still gets its name from the data
    // file, although that name no longer exists in the folder.
    RecordingOpenError error;
    const std::optional<Recording> recording = Recording::open(f.path, error);
    ASSERT_TRUE(recording);
    std::filesystem::remove(f.path);
    EXPECT_EQ(exportScanFile(f.params, f.table, f.table.count(), *recording, f.progress, f.host),
              1);
    EXPECT_TRUE(f.host.messages.empty());
    const std::string scan = f.scan();
    ASSERT_EQ(scan.size(), 512u + 3 * 1024u);
    EXPECT_EQ(int16At(scan, 512 + 1024 + 512), 1475);  // event 2 at sample 500, 25 before
}

// Values are rounded to five significant digits, keep their decimal point and take a three-digit
// exponent. The notation is chosen after rounding: 99999 stays plain, while 99999.7 rounds up to
// 100000 and becomes 1.e+005. At the lower end 0.1 is plain and 0.05 has an exponent.
TEST(ScanHeader, NumberNotation) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1, "1."},          {2048, "2048."},         {0.1f, "0.1"},     {0.05, "5.e-002"},
        {0.05f, "5.e-002"}, {123456, "1.2346e+005"}, {0, "0."},         {0.0305176f, "3.0518e-002"},
        {-2.5, "-2.5"},     {99999.7, "1.e+005"},    {99999, "99999."}, {1e-10, "1.e-010"},
        {32768, "32768."},
    };
    for (const auto& c : cases) EXPECT_EQ(formatScanValue(c.value), c.text) << c.value;
}

// Text in parentheses wins over what surrounds it, and a missing closing parenthesis is tolerated.
// A lone opening one is kept as it is, and an empty unit leaves the entry empty.
TEST(ScanHeader, UnitText) {
    const struct {
        const char* unit;
        const char* entry;
    } cases[] = {{"pA", "CU=pA\\"}, {"(pA)", "CU=pA\\"}, {"I(nA)x", "CU=nA\\"},
                 {"(", "CU=(\\"},   {"(mV", "CU=mV\\"},  {"", "CU=\\"}};
    for (const auto& c : cases) {
        ScanHeader h;
        h.unitText = c.unit;
        const std::string block = scanHeaderBlock(h);
        EXPECT_EQ(block.size(), 512u);
        // Searching with the neighbouring entries included proves that nothing stands between the
        // unit and the next entry.
        EXPECT_NE(block.find(std::string("TU=ms\\") + c.entry + "NC="), std::string::npos)
            << c.unit;
    }
}

}  // namespace
}  // namespace mv

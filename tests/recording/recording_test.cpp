// The recording object (opening, header facts, ownership of the file) and the frame geometry
// the parameters make of it.
#include "recording/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "recording/abf_errors.h"
#include "recording/abf_reader.h"
#include "recording/frame_geometry.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// Checks the recording object and the frames cut from it, mostly on synthetic ABF files written to
// a temporary directory. Recording::open yields a recording or fills a RecordingOpenError, while
// examineRecording also works out a FrameGeometry and writes the frame length and list back into
// DetectParams. frameGeometry makes the same cut from a recording already open, so the two routes
// can be compared. The later tests read samples through buffers that the caller owns and hands
// from call to call, and check what comes back at the edges of the data and where samples are not
// finite.
std::vector<float> ramp(int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i % 50);
    return v;
}

// The file and the request first, then the expected cut. The rows are filled by position, so the
// order of the fields is part of the table.
struct GeometryCase {
    const char* name;
    int samples;       // of one channel
    int sweepSamples;  // 0: gap-free
    int channels;
    char override;
    int32_t frameLength;  // requested
    // expected
    int32_t frameLengthAfter;
    // The samples a frame really holds. It falls below the frame length when a gap-free recording
    // is shorter than the request (9000 asked, 5000 there) or when the request exceeds 103224.
    int32_t frameSamples;
    int32_t frameCount;
    // 1 when each frame is a sweep. A request that the override drops to the sweep length gives
    // the same 1500 samples but keeps 0.
    int32_t episodicFrames;
    const char* frameList;
};

TEST(FrameGeometry, Table) {
    // With sweeps the division drops the remainder (6000 / 1400 gives 4); without them a short
    // last frame is kept (250000 / 103224 is 2.42, giving 3). The 1000-sample request shows frames
    // crossing sweeps: the second covers samples 1000 to 1999, over the boundary at 1500.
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
        rec.samplingSeq.clear();
        rec.samples.clear();
        for (int j = 0; j < c.channels; ++j) {
            rec.samplingSeq.push_back(static_cast<int16_t>(j));
            // The same number of samples for each channel, so the expected frames do not depend on
            // how many channels are interleaved.
            rec.samples.push_back(ramp(c.samples));
        }
        const std::string path = dir.file("geometry.abf");
        ASSERT_TRUE(writeSyntheticAbf(path, rec));
        DetectParams p;
        p.overrideFrameLength = c.override;
        p.frameLength = c.frameLength;
        test::RecordingHost host;
        FrameGeometry g;
        // The recording it returns is dropped at once, which closes the file; only the geometry
        // and the changed parameters are used below.
        ASSERT_TRUE(examineRecording(p, path, host, &g));
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(p.frameLength, c.frameLengthAfter);
        EXPECT_EQ(g.frameLength, c.frameLengthAfter);
        EXPECT_EQ(g.frameSamples, c.frameSamples);
        EXPECT_EQ(g.frameCount, c.frameCount);
        EXPECT_EQ(g.episodicFrames ? 1 : 0, c.episodicFrames);
        EXPECT_STREQ(p.frameList, c.frameList);
        EXPECT_EQ(p.firstFrame, 1);
        EXPECT_EQ(p.lastFrame, c.frameCount);
        // The per-channel interval: 100 µs whatever the channel count.
        EXPECT_FLOAT_EQ(g.sampleIntervalMs, 0.1f);
        EXPECT_FLOAT_EQ(g.frameDurationMs, c.frameSamples * 0.1f);
        // What has to be read for one frame: 2248 samples more than it holds, so 3748 for a frame
        // of 1500.
        EXPECT_EQ(g.readSamples, c.frameSamples + 2248);

        // The run, with the parameters as the examination left them, cuts the same frames.
        RecordingOpenError error;
        const std::optional<Recording> r = Recording::open(path, error);
        ASSERT_TRUE(r);
        FrameGeometry again;
        // 0 means success. The length passed in is the one the examination wrote back, so cutting
        // must be repeatable: -5 became 1500, and 1500 has to give 1500 again.
        ASSERT_EQ(frameGeometry(*r, p.frameLength, isYes(p.overrideFrameLength), again), 0);
        EXPECT_EQ(again.frameSamples, c.frameSamples);
        EXPECT_EQ(again.frameCount, c.frameCount);
    }
}

// Recordings examined one after the other with the same parameters: a recording that sets the
// frame length to its sweep length does not change how the ones after it are cut, unless the
// user changed the frame length since; a request above 103224 samples keeps the frames inside
// the recording.
struct SequenceCase {
    const char* name;
    char override;
    int32_t userLength;
    int firstSamples, firstSweep;    // the recording opened before (sweep 0: gap-free)
    int32_t typedBetween;            // a frame length the user types in between, 0: none
    int secondSamples, secondSweep;  // the recording looked at
    int32_t shownAfterFirst;         // the frame-length row after the first recording
    // frameLength is what the parameters hold afterwards and frameSamples what a frame got: 200000
    // against 103224 in the capped row.
    int32_t frameLength, frameSamples, frameCount;  // the second's
};

TEST(FrameGeometry, TheRecordingBeforeDoesNotChangeTheFrames) {
    // In the first row 500000 / 2048 is 244.1, so 245 frames; with 4096 typed it is 122.1, so 123.
    // In the override row the request of 8000 drops to 4000 for the short sweeps, yet comes back
    // for the sweeps of 20000 and gives 40000 / 8000 = 5.
    const SequenceCase cases[] = {
        {"long sweeps, then gap-free: the user's length", 'N', 2048, 400000, 200000, 0, 500000, 0,
         200000, 2048, 2048, 245},
        {"gap-free alone, request above 103224 capped", 'N', 200000, 500000, 0, 0, 500000, 0,
         200000, 200000, 103224, 5},
        {"sweeps, a length typed, gap-free: the typed one", 'N', 2048, 400000, 200000, 4096, 500000,
         0, 200000, 4096, 4096, 123},
        {"sweeps, then other sweeps: their own", 'N', 2048, 400000, 200000, 0, 30000, 10000, 200000,
         10000, 10000, 3},
        {"override: short sweeps, then long ones get the request", 'Y', 8000, 12000, 4000, 0, 40000,
         20000, 4000, 8000, 8000, 5},
        {"gap-free, then gap-free", 'N', 2048, 5000, 0, 0, 500000, 0, 2048, 2048, 2048, 245},
    };
    test::TempDir dir;
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = dir.file("first.abf");
        const std::string second = dir.file("second.abf");
        ASSERT_TRUE(writeSyntheticAbf(
            first, singleChannelRecording(ramp(c.firstSamples), 50.0f, c.firstSweep)));
        ASSERT_TRUE(writeSyntheticAbf(
            second, singleChannelRecording(ramp(c.secondSamples), 50.0f, c.secondSweep)));
        // Shared by both examinations. After the long sweeps frameLength reads 200000, yet the
        // next file must be cut at 2048, so the user's request has to outlive the value shown.
        DetectParams p;
        p.overrideFrameLength = c.override;
        p.frameLength = c.userLength;
        test::RecordingHost host;
        ASSERT_TRUE(examineRecording(p, first, host));
        EXPECT_EQ(p.frameLength, c.shownAfterFirst);
        // Typing is a plain assignment, so the next examination has to tell a new value such as
        // 4096 from the 200000 that the first one left there.
        if (c.typedBetween != 0) p.frameLength = c.typedBetween;
        FrameGeometry g;
        ASSERT_TRUE(examineRecording(p, second, host, &g));
        EXPECT_EQ(p.frameLength, c.frameLength);
        EXPECT_EQ(g.frameSamples, c.frameSamples);
        EXPECT_EQ(g.frameCount, c.frameCount);
        // The frames cover the recording, the last one starting inside it.
        const int64_t samples = c.secondSamples;
        // Only for gap-free files, since cutting across sweeps may drop a remainder. At 2048 the
        // last of 245 frames starts at 499712 and the frames reach 501760.
        if (c.secondSweep == 0) {
            EXPECT_LT(static_cast<int64_t>(g.frameCount - 1) * g.frameSamples, samples);
            EXPECT_GE(static_cast<int64_t>(g.frameCount) * g.frameSamples, samples);
        }
        // Examined afresh, the second recording is cut the same way.
        DetectParams fresh;
        fresh.overrideFrameLength = c.override;
        // The length the user gave last, which is the one that should count in the sequence too.
        fresh.frameLength = c.typedBetween != 0 ? c.typedBetween : c.userLength;
        FrameGeometry alone;
        ASSERT_TRUE(examineRecording(fresh, second, host, &alone));
        EXPECT_EQ(alone.frameSamples, g.frameSamples);
        EXPECT_EQ(alone.frameCount, g.frameCount);
        EXPECT_STREQ(fresh.frameList, p.frameList);
        EXPECT_TRUE(host.messages.empty());
    }
}

struct UnitsCase {
    const char* units;
    const char* current;
    const char* derivative;
};

TEST(Recording, UnitsOtherThanACurrent) {
    struct Case {
        const char* unit;
        bool other;
    };
    // The whole text must match, brackets aside: pAx and xA count as other units. An empty unit
    // does not, as it says nothing about what was measured. One literal is split before its A
    // because A is a hex digit and would be taken into the escape before it.
    const Case cases[] = {
        {"pA", false},
        {"nA", false},
        {"fA", false},
        {"uA", false},
        {"\xC2\xB5"
         "A",
         false},
        {"A", false},
        {"(pA)", false},
        {"", false},
        {"mV", true},
        {"V", true},
        {"(mV)", true},
        {"pAx", true},
        {"kV", true},
        {"Current", true},
        {"xA", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isOtherThanCurrent(c.unit), c.other) << c.unit;
}

TEST(Recording, UnitLabelsScaleAndLayout) {
    test::RecordingHost host;
    // A label stops at the first space or after 8 characters. The derivative puts " / ms" before
    // the first closing bracket, so a)b) becomes a / ms)b), and at the end where there is no
    // bracket.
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
        // The adc entries are indexed by physical channel, so the settings below belong to entry 6
        // and not to position 0 of the sampling order.
        rec.samplingSeq = {6};  // a physical channel other than 0
        rec.adc[6].units = c.units;
        rec.adc[6].instrumentScaleFactor = -0.1f;
        rec.adc[6].instrumentOffset = 2.5f;
        rec.dataSectionBlock = 16;
        const std::string path = dir.file("units.abf");
        ASSERT_TRUE(writeSyntheticAbf(path, rec));
        const std::optional<Recording> r = openRecording(path, host, "Error opening file\n");
        ASSERT_TRUE(r);
        EXPECT_STREQ(r->units().text[0], c.current);
        EXPECT_STREQ(r->units().text[1], c.derivative);
        // Opening fills the labels of the signal and its derivative; the third stays empty.
        EXPECT_STREQ(r->units().text[2], "");
        EXPECT_EQ(r->analysedChannel(), 6);
        // In bytes: block 16 of 512 bytes each starts at 8192.
        EXPECT_EQ(abfDataStart(r->header()), 16 * 512);
        // About -0.00305 per count; the negative factor has to carry through to the scale.
        EXPECT_FLOAT_EQ(r->adcScale(), 10.0f / -0.1f / 32768.0f);
        EXPECT_FLOAT_EQ(r->adcShift(), 2.5f);
        EXPECT_EQ(r->path(), path);
    }
}

// The first sampled channel is analysed in a multi-channel file.
TEST(Recording, AnalysesTheFirstSampledChannel) {
    test::RecordingHost host;
    test::TempDir dir;
    SyntheticAbf rec;
    // Sampling order and channel number disagree on purpose: 3 is sampled first, 1 is the lower
    // number. Their different units would show a wrong choice.
    rec.samplingSeq = {3, 1};
    rec.samples = {ramp(4000), ramp(4000)};
    rec.sampleIntervalUs = 50.0f;
    rec.adc[3].units = "pA";
    rec.adc[3].instrumentScaleFactor = 0.02f;
    rec.adc[1].units = "mV";
    const std::string path = dir.file("two.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, rec));
    DetectParams p;
    FrameGeometry g;
    const std::optional<Recording> r = examineRecording(p, path, host, &g);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->analysedChannel(), 3);
    EXPECT_EQ(r->channelCount(), 2);
    // Samples of one channel, not the 8000 stored for both.
    EXPECT_EQ(r->sampleCount(), 4000);
    EXPECT_STREQ(r->units().text[0], "pA");
    EXPECT_FLOAT_EQ(r->adcScale(), 10.0f / 0.02f / 32768.0f);
    EXPECT_FLOAT_EQ(r->sampleIntervalMs(), 0.05f);
    // The header counts time between conversions of any channel, so two channels at 50 µs each
    // give 25 µs, while sampleIntervalMs is per channel.
    EXPECT_FLOAT_EQ(r->header().fADCSampleInterval, 25.0f);
    EXPECT_EQ(g.frameCount, 2);
}

// The object owns its file: a move hands it over, and the file is closed once, by the last owner.
TEST(Recording, OwnsItsFileAndMovesIt) {
    // A copy would be a second owner of the same file, and both would close it.
    static_assert(!std::is_copy_constructible_v<Recording>);
    static_assert(std::is_nothrow_move_constructible_v<Recording>);
    test::TempDir dir;
    const std::string path = dir.file("a.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(ramp(3000), 50.0f)));
    // Counts this process's open descriptors through Linux's /proc. The listing holds a descriptor
    // of its own while it runs, but it does so in each call, so comparing two counts still works.
    auto openFiles = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator("/proc/self/fd")) {
            ++n;
        }
        return n;
    };
    // Taken after the file is written, so that only the recordings below can change the number.
    const int before = openFiles();
    {
        RecordingOpenError error;
        std::optional<Recording> first = Recording::open(path, error);
        ASSERT_TRUE(first);
        EXPECT_EQ(openFiles(), before + 1);
        Recording second = std::move(*first);
        // The optional still holds the moved-from object. Destroying it must leave the file open,
        // since second owns it now.
        first.reset();
        EXPECT_EQ(openFiles(), before + 1);
        std::vector<unsigned char> buffer;
        float v[3];
        EXPECT_EQ(second.readSamples(10, 3, v, buffer), 3);
        Recording third = std::move(second);
        // Reading through the newest owner shows that the handle still works after two moves, not
        // merely that a descriptor is open.
        EXPECT_EQ(third.readSamples(10, 3, v, buffer), 3);
    }
    // Both second, moved from, and third are gone by now. The count is back where it began, so the
    // file was closed.
    EXPECT_EQ(openFiles(), before);
}

TEST(Recording, OpenFailuresSayWhy) {
    test::TempDir dir;
    // One error object for the three failures: the 0 expected at the end also shows that ENOENT
    // from the first does not linger.
    RecordingOpenError error;
    EXPECT_FALSE(Recording::open(dir.file("absent.abf"), error));
    EXPECT_EQ(error.error, kAbfErrOpen);
    EXPECT_EQ(error.systemError, ENOENT);
    EXPECT_FALSE(Recording::open(dir.path.string(), error));
    EXPECT_EQ(error.error, kAbfErrNotRegular);
    test::writeFileBytes(dir.file("notes.abf"), "not a recording");
    EXPECT_FALSE(Recording::open(dir.file("notes.abf"), error));
    EXPECT_EQ(error.error, kAbfErrNotAbf);
    EXPECT_EQ(error.systemError, 0);
}

// A window anywhere: positions outside the data repeat the nearest sample, in user units and as
// stored counts.
TEST(Recording, WindowsAtAnyPosition) {
    test::TempDir dir;
    const std::string path = dir.file("w.abf");
    std::vector<float> pA;
    // Sample i is i steps of 0.5 pA, so its stored count equals its index and the expected counts
    // can be read as positions.
    for (int i = 0; i < 100; ++i) pA.push_back(0.5f * static_cast<float>(i));
    SyntheticAbf abf = singleChannelRecording(pA, 50.0f);
    abf.adc[0].instrumentScaleFactor = 10.0f / (0.5f * 32768.0f);  // 0.5 pA per count
    abf.adc[0].instrumentOffset = 3.0f;
    // Makes up for the offset, which is taken off when storing: sample 10 becomes 5 + 3 = 8,
    // stored as (8 - 3) / 0.5 = 10.
    for (float& v : abf.samples[0]) v += 3.0f;
    ASSERT_TRUE(writeSyntheticAbf(path, abf));
    RecordingOpenError error;
    const std::optional<Recording> r = Recording::open(path, error);
    ASSERT_TRUE(r);
    std::vector<unsigned char> buffer;
    std::vector<float> scratch;
    // Only counts are listed; the values in user units follow from them. A window from -3 with 6
    // samples repeats sample 0 three times before 0, 1, 2, and one from 500 lies wholly past the
    // end and repeats sample 99.
    struct Case {
        int64_t first;
        int count;
        std::vector<int> counts;
    } cases[] = {
        {-3, 6, {0, 0, 0, 0, 1, 2}},
        {40, 3, {40, 41, 42}},
        {98, 4, {98, 99, 99, 99}},
        {500, 2, {99, 99}},
    };
    for (const Case& c : cases) {
        std::vector<float> values(static_cast<size_t>(c.count));
        std::vector<int16_t> counts(static_cast<size_t>(c.count));
        r->readWindow(c.first, c.count, values.data(), buffer);
        // Needs a float scratch vector besides the byte buffer; both are kept outside the loop and
        // serve windows of different sizes.
        r->readCountWindow(c.first, c.count, counts.data(), buffer, scratch);
        for (int j = 0; j < c.count; ++j) {
            const auto k = static_cast<size_t>(j);
            EXPECT_EQ(counts[k], c.counts[k]) << c.first << " " << j;
            EXPECT_FLOAT_EQ(values[k], 0.5f * static_cast<float>(c.counts[k]) + 3.0f)
                << c.first << " " << j;
        }
    }
}

// Samples that are not finite read as the last finite sample before them, wherever a read
// starts; before the first finite sample they take the first one after.
TEST(Recording, NonFiniteSamplesContinueTheLastFiniteOne) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> pA(20000);
    for (int i = 0; i < 20000; ++i) pA[static_cast<size_t>(i)] = static_cast<float>(i % 100);
    pA[0] = pA[1] = nan;  // before any finite sample
    // 9000 samples are more than the 2048 read at a time below, so a read from 6000 meets no
    // finite sample of its own and must look back to sample 4999.
    for (int i = 5000; i < 14000; ++i) pA[static_cast<size_t>(i)] = -inf;  // a long stretch
    pA[15000] = inf;
    pA[19999] = nan;  // the last sample
    SyntheticAbf abf = singleChannelRecording(pA, 50.0f);
    // Integer counts cannot hold NaN or infinity, so the file has to store floats.
    abf.format = SampleFormat::float32;
    test::TempDir dir;
    const std::string path = dir.file("nan.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, abf));
    RecordingOpenError error;
    const std::optional<Recording> r = Recording::open(path, error);
    ASSERT_TRUE(r);

    const NonFiniteSamples found = r->findNonFinite();
    // The two at the start, the long stretch, the single one at 15000 and the last: 9004.
    EXPECT_EQ(found.count, 2 + 9000 + 1 + 1);
    EXPECT_EQ(found.first, 0);

    // The value every position should read as.
    auto expected = [&](int64_t i) -> float {
        if (i < 2) return 2.0f;
        if (i >= 5000 && i < 14000) return 99.0f;  // sample 4999
        if (i == 15000) return 99.0f;              // sample 14999
        if (i == 19999) return 98.0f;
        return static_cast<float>(i % 100);
    };
    std::vector<unsigned char> buffer;
    // The starts fall on the leading samples, just before, inside and near the end of the long
    // stretch, on the single infinity, and close to the end of the data. The result must not
    // depend on what an earlier read saw.
    for (const int64_t first : {int64_t{0}, int64_t{1}, int64_t{4990}, int64_t{6000},
                                int64_t{13990}, int64_t{15000}, int64_t{19990}}) {
        // Keeps the read inside the data: from 19990 only 10 samples are left.
        const int count = static_cast<int>(std::min<int64_t>(2048, 20000 - first));
        std::vector<float> v(static_cast<size_t>(count));
        ASSERT_EQ(r->readSamples(first, count, v.data(), buffer), count);
        for (int j = 0; j < count; ++j) {
            // An exact comparison, which also catches a NaN let through, since NaN equals nothing.
            // Whole numbers up to 99 are exact in a float.
            ASSERT_EQ(v[static_cast<size_t>(j)], expected(first + j)) << first << " + " << j;
        }
    }
    // A recording without a finite sample reads as 0.
    const std::string allNan = dir.file("allnan.abf");
    SyntheticAbf none = singleChannelRecording(std::vector<float>(3000, nan), 50.0f);
    none.format = SampleFormat::float32;
    ASSERT_TRUE(writeSyntheticAbf(allNan, none));
    const std::optional<Recording> empty = Recording::open(allNan, error);
    ASSERT_TRUE(empty);
    float v[4];
    // Replaced samples still count as read, so the full 4 come back although none of them is
    // finite in the file.
    ASSERT_EQ(empty->readSamples(100, 4, v, buffer), 4);
    for (float x : v) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(empty->findNonFinite().count, 3000);
}

}  // namespace
}  // namespace mv

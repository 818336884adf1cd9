// The noise measures' sample of a recording: which frames a long recording gives, that each
// stretch holds exactly what the run reads there, the masks around joins and events, and the
// event shape's windows read on demand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quality/recording_validation.h"
#include "quality/recording_windows.h"
#include "quality/trace_sample.h"
#include "quality/trigger_suggestion.h"
#include "quality/open_for_analysis.h"
#include "recording/frame_reader.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

// Checks how a long recording is cut down to a sample for the noise measures, and that the sample
// is faithful to the recording. sampledFrames picks the runs of frames, readTraceSample fills one
// array with their values, and the mask helpers translate between positions in the recording and
// indices in that array. The reference for the values is the frame reader itself, compared
// exactly. The last tests cover RecordingWindows, which reads spans from the file on request, and
// validateRecording on a recording with samples that are not finite.
struct FramesCase {
    const char* name;
    int frameSamples;
    int frameCount;
    int64_t samples;
    bool whole;
};

class SampledFrames : public ::testing::TestWithParam<FramesCase> {};

TEST_P(SampledFrames, WholeWhenShortElseSixteenEqualStretchesFromFirstToLast) {
    const FramesCase c = GetParam();
    const std::vector<FrameRun> runs = sampledFrames(c.frameSamples, c.frameCount, c.samples);
    if (c.whole) {
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].first, 0);
        EXPECT_EQ(runs[0].count, c.frameCount);
        return;
    }
    ASSERT_EQ(runs.size(), static_cast<size_t>(kSampleStretches)) << c.name;
    const int per = runs[0].count;
    // Each stretch holds a spectrum segment of 2^18 samples, and the sample stays near the budget.
    EXPECT_GE(static_cast<int64_t>(per) * c.frameSamples, kSampleBudget / kSampleStretches);
    // The two bounds make the run length the smallest number of frames that reaches 2^18 = 262144
    // samples: with 10000-sample frames that is 27, since 26 give only 260000.
    EXPECT_LT(static_cast<int64_t>(per - 1) * c.frameSamples, kSampleBudget / kSampleStretches);
    EXPECT_EQ(runs.front().first, 0);
    // For 71995000 samples in frames of 10000 only 7199 of the 7200 frames are full, so the last
    // run of 27 must start at frame 7172, counted from 0.
    const int64_t wholeFrames = std::min<int64_t>(c.frameCount, c.samples / c.frameSamples);
    EXPECT_EQ(runs.back().first + per, wholeFrames) << c.name;  // no partial last frame
    for (size_t j = 1; j < runs.size(); ++j) {
        EXPECT_EQ(runs[j].count, per);
        // Runs may touch but not overlap, or some samples would count twice in the noise measures.
        EXPECT_GE(runs[j].first, runs[j - 1].first + per) << c.name << " " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SampledFrames,
    ::testing::Values(
        FramesCase{"ten_seconds", 10000, 20, 200000, true},
        FramesCase{"at_the_budget", 4096, 1024, kSampleBudget, true},
        FramesCase{"just_too_few_frames_for_sixteen", 100000, 47, 4700000, true},
        FramesCase{"an_hour", 10000, 7200, 72000000, false},
        FramesCase{"an_hour_partial_last_frame", 10000, 7200, 71995000, false},
        FramesCase{"four_hours_odd_frames", 12345, 23329, 288000000, false},
        FramesCase{"long_sweeps", 300000, 400, 120000000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A ramp with noise: every position a different value.
std::vector<float> rampWithNoise(size_t n) {
    std::mt19937 engine(7);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    std::vector<float> v(n);
    // Over 5000000 samples the ramp climbs from -40 to about 10, so a stretch read from a distant
    // place shows in its level, while the noise tells nearby positions apart.
    for (size_t i = 0; i < n; ++i) v[i] = -40.0f + 1e-5f * static_cast<float>(i) + noise(engine);
    return v;
}

struct SampleCase {
    const char* name;
    size_t samples;
    bool derivative;
    bool raw;
};

class SampleOfRecording : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleOfRecording, EachStretchHoldsWhatTheRunReadsThere) {
    const SampleCase c = GetParam();
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("long.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(rampWithNoise(c.samples), 50.0f)));
    DetectParams p;
    p.filterHz = 1000.0f;
    p.autoShiftBaseline = 'Y';
    TraceSample s;
    std::string error;
    ASSERT_TRUE(readTraceSample(p, path, c.raw, c.derivative, s, error, host)) << error;
    EXPECT_EQ(s.recordingSamples, static_cast<int64_t>(c.samples));
    const bool whole = static_cast<int64_t>(c.samples) <= kSampleBudget;
    EXPECT_EQ(s.whole(), whole) << c.name;
    ASSERT_EQ(s.stretches.size(), whole ? 1u : static_cast<size_t>(kSampleStretches));
    // The oracle: the run's reader, frame by frame.
    DetectParams q = p;
    // A raw reading must ignore the filter and the baseline shift set in p, so the reference
    // reader has both switched off.
    if (c.raw) {
        q.filterHz = 0.0f;
        q.autoShiftBaseline = 'N';
    }
    std::optional<AnalysisRecording> opened = openForAnalysis(q, path, error, host);
    ASSERT_TRUE(opened);
    const Recording* r = &opened->recording;
    const FrameGeometry& g = opened->geometry;
    FrameTraces traces;
    traces.allocate(g.readSamples);
    size_t next = 0;
    for (const SampleStretch& st : s.stretches) {
        // The stretches lie end to end in the values array, however far apart they are in the
        // recording; the check after the loop makes sure nothing is left over.
        EXPECT_EQ(st.offset, next) << c.name;
        next = st.offset + st.length;
        // First, middle and last sample: a wrong start shows at the first, and a wrong length or a
        // slip at a frame border further on shows at the others.
        for (int64_t i : {st.position, st.position + static_cast<int64_t>(st.length) / 2,
                          st.position + static_cast<int64_t>(st.length) - 1}) {
            // Frames are numbered from 1 here, hence the frame - 1 when the position is turned
            // into an index within the frame. With 10000-sample frames, position 25000 would be
            // index 5000 of frame 3.
            const int frame = static_cast<int>(i / g.frameSamples) + 1;
            ReadFrame(*r, g, q, frame, traces);
            const float* run = c.derivative ? traces.derivativeAt : traces.currentAt;
            ASSERT_EQ(s.values[st.offset + static_cast<size_t>(i - st.position)],
                      run[i - static_cast<int64_t>(frame - 1) * g.frameSamples])
                << c.name << " position " << i;
        }
    }
    EXPECT_EQ(next, s.values.size());
}

INSTANTIATE_TEST_SUITE_P(Readings, SampleOfRecording,
                         ::testing::Values(SampleCase{"short_derivative", 400000, true, false},
                                           SampleCase{"long_derivative", 5000000, true, false},
                                           SampleCase{"long_raw_current", 5000000, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SampleMasks, JoinsAndPositionsAreLeftOutWhereTheyFall) {
    TraceSample s;
    s.values.assign(30, 0.0f);
    // The fields are position in the recording, offset in the values, and length: recording
    // positions 100 to 109 are values 10 to 19.
    s.stretches = {{0, 0, 10}, {100, 10, 10}, {500, 20, 10}};
    std::vector<uint8_t> mask(30, 1);
    // The margins are 2 values before a join and 3 from the join onwards. The start and end of the
    // whole array are not joins and keep their values.
    leaveOutJoins(mask, s, 2, 3);
    // Joins at values 10 and 20: 8..12 and 18..22 left out.
    const std::vector<uint8_t> joins = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1,
                                        1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(mask, joins);
    mask.assign(30, 1);
    // The end position is exclusive: 95 to 101 overlaps the second stretch only at 100 and 101, so
    // value 12 stays set.
    clearPositions(mask, s, 95, 102);   // the start of the second stretch: values 10, 11
    clearPositions(mask, s, 20, 90);    // between stretches: nothing
    clearPositions(mask, s, 508, 900);  // the end of the last: values 28, 29
    std::vector<uint8_t> events(30, 1);
    events[10] = events[11] = events[28] = events[29] = 0;
    EXPECT_EQ(mask, events);
}

TEST(RecordingWindowsSource, SpansAreTheSamplesAndStayValidForTheNextRequest) {
    test::TempDir dir;
    const std::string path = dir.file("w.abf");
    const std::vector<float> v = rampWithNoise(50000);
    ASSERT_TRUE(writeSyntheticAbf(path, singleChannelRecording(v, 50.0f, 0)));
    RecordingOpenError why;
    std::optional<Recording> r = Recording::open(path, why);
    ASSERT_TRUE(r);
    std::vector<float> stored(v.size());
    std::vector<unsigned char> buffer;
    // The spans are compared with what the recording gives back, not with v, so rounding when the
    // file is written does not matter.
    ASSERT_EQ(r->readSamples(0, static_cast<int>(v.size()), stored.data(), buffer),
              static_cast<int>(v.size()));
    const RecordingWindows w(*r, 100);
    EXPECT_EQ(w.size(), 50000);
    const float* a = w.span(1000, 50);
    const float* b = w.span(40000, 20);  // another window: the first one's span still holds
    ASSERT_TRUE(a && b);
    // The first span is read only after the second request, which is what proves it is still
    // valid. Nothing here shows that it outlives a third, so neither a nor b is used after the
    // next call.
    for (int k = 0; k < 50; ++k) ASSERT_EQ(a[k], stored[1000 + k]) << k;
    for (int k = 0; k < 20; ++k) ASSERT_EQ(b[k], stored[40000 + k]) << k;
    const float* c = w.span(1050, 100);  // inside the first window's margin
    ASSERT_TRUE(c);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(c[k], stored[1050 + k]) << k;
    // The last ten samples end exactly at the size of 50000 and are still served; five further on,
    // the whole request is refused rather than shortened.
    ASSERT_TRUE(w.span(49990, 10));
    EXPECT_EQ(w.span(49990, 10)[9], stored[49999]);
    EXPECT_EQ(w.span(49995, 10), nullptr);  // past the end
    EXPECT_EQ(w.span(-1, 10), nullptr);
}

// Samples that are not finite read as the recording's one rule reads them: the injection
// check's noise stays that of the finite samples.
TEST(InjectionCheck, SamplesThatAreNotFiniteLeaveTheNoiseAlone) {
    test::RecordingHost host;
    test::TempDir dir;
    test::PscTrainSettings settings;
    settings.seconds = 20.0;
    settings.snrLow = 0.5;
    settings.snrHigh = 12.0;
    settings.seed = 3;
    test::PscTrain train = test::makePscTrain(settings);
    // Integer samples could not hold NaN or infinity. The format is set before either file is
    // written, so the two differ only in the holes.
    train.abf.format = SampleFormat::float32;
    const std::string clean = dir.file("clean.abf"), holed = dir.file("holed.abf");
    ASSERT_TRUE(writeSyntheticAbf(clean, train.abf));
    // A reference into the train, so the holes go into what is written next; the clean file has to
    // be written before this point.
    std::vector<float>& x = train.abf.samples[0];
    // A short run every second: some fall into the windows the event shape is averaged over.
    for (size_t at = 10000; at + 40 < x.size(); at += 20000) {
        for (size_t i = at; i < at + 40; ++i) x[i] = std::numeric_limits<float>::quiet_NaN();
        x[at + 5000] = std::numeric_limits<float>::infinity();
    }
    ASSERT_TRUE(writeSyntheticAbf(holed, train.abf));
    DetectParams p;
    TriggerSuggestion s;
    std::string error;
    ASSERT_TRUE(suggestTrigger(p, clean, s, error, host)) << error;
    // Both checks use the trigger proposed for the clean file and the same default options, so a
    // difference in the results can come only from the holes.
    p.diffTrigger = s.proposal.diffTrigger;
    p.triggerDurationMs = s.durationMs;
    ValidationResult a, b;
    ASSERT_TRUE(validateRecording(p, clean, {}, a, error, host)) << error;
    ASSERT_TRUE(validateRecording(p, holed, {}, b, error, host)) << error;
    ASSERT_TRUE(std::isfinite(b.noiseSdPa));
    // The holes may move the noise by at most 1 % and the decay time by 5 %, and must not change
    // whether the event shape is the fallback.
    EXPECT_NEAR(b.noiseSdPa, a.noiseSdPa, 0.01f * a.noiseSdPa);
    EXPECT_EQ(b.shape.fallback, a.shape.fallback);
    EXPECT_NEAR(b.shape.decayTauMs, a.shape.decayTauMs, 0.05f * a.shape.decayTauMs);
}

}  // namespace
}  // namespace mv

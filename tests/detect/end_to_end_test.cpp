// Detection on traces read from synthetic ABF files by the frame reader, as the run driver
// feeds it: known events come out at their times, once each, whatever frame they fall in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "recording/unit_labels.h"
#include "support/detect_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

constexpr float kIntervalUs = 50.0f;

// Opens `path` for a run with the given parameters and detects every frame through ReadFrame.
void detectFile(test::DetectRun& run, const std::string& path) {
    test::RecordingHost host;
    const std::optional<Recording> recording =
        examineRecording(run.params, path, host, &run.geometry);
    ASSERT_TRUE(recording);
    clampTimeParameters(run.params, run.geometry.sampleIntervalMs);
    run.traces.allocate(run.geometry.readSamples);
    for (int k = 1; k <= run.geometry.frameCount; ++k) {
        ReadFrame(*recording, run.geometry, run.params, k, run.traces);
        run.detect(k);
    }
}

SyntheticTrace poissonEvents(double seconds, double ratePerS, double minGapMs, uint32_t seed) {
    SyntheticTrace plan;
    plan.sampleIntervalMs = kIntervalUs / 1000.0;
    plan.sampleCount = static_cast<int64_t>(seconds * 20000);
    plan.holdingPa = -25.0f;
    plan.noiseSdPa = 1.0f;
    plan.seed = seed;
    for (double t : poissonOnsets(ratePerS, 5.0, seconds * 1000.0 - 50.0, minGapMs, seed)) {
        SyntheticEvent e;
        e.onsetMs = t;
        e.amplitudePa = -40.0f;
        plan.events.push_back(e);
    }
    return plan;
}

TEST(EndToEnd, ReaderTracesEqualTheHarnessTraces) {
    // Real samples, no filter, no baseline shift: the frame reader delivers the samples as they
    // are, so detection must give the same table bit for bit as on the harness's stretches.
    const SyntheticTrace plan = poissonEvents(3.0, 20.0, 3.0, 4);
    const std::vector<float> samples = synthesizeTrace(plan);
    SyntheticAbf file = singleChannelRecording(samples, kIntervalUs);
    file.format = SampleFormat::float32;
    test::TempDir dir;
    const std::string path = dir.file("float.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, file));

    test::DetectRun viaReader;
    test::inwardParams(viaReader.params);
    viaReader.params.filterHz = 0.0f;
    viaReader.params.autoShiftBaseline = 'N';
    detectFile(viaReader, path);

    test::DetectRun direct;
    test::inwardParams(direct.params);
    direct.frames(samples, 1, viaReader.geometry.frameCount);

    ASSERT_GT(direct.count(), 40);
    ASSERT_EQ(viaReader.count(), direct.count());
    for (int i = 1; i <= direct.count(); ++i) {
        const test::StoredEvent a = viaReader.row(i);
        const test::StoredEvent b = direct.row(i);
        EXPECT_EQ(a.timeMs, b.timeMs) << i;
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.amplitudePa, b.amplitudePa) << i;
        EXPECT_EQ(a.riseTimeMs, b.riseTimeMs) << i;
        EXPECT_EQ(a.halfWidthMs, b.halfWidthMs) << i;
        EXPECT_EQ(a.chargePaMs, b.chargePaMs) << i;
    }
}

TEST(EndToEnd, KnownEventsThroughTheReaderWithFilterAndShift) {
    // 16-bit samples, the default 500 Hz filter and baseline shift, 2048-sample frames: events
    // 40 ms apart at least (decayed to 0.05 % by then), so each is an isolated Type I event. The
    // trigger follows the onset within the rise (under 1 ms, the filter's delay included); the
    // Gaussian filter (sigma about 0.26 ms) lowers the one-sample peak of this shape by about
    // 3 %, and the samples are quantised to 0.03 pA.
    const SyntheticTrace plan = poissonEvents(10.0, 10.0, 40.0, 8);
    test::TempDir dir;
    const std::string path = dir.file("int16.abf");
    ASSERT_TRUE(
        writeSyntheticAbf(path, singleChannelRecording(synthesizeTrace(plan), kIntervalUs)));

    test::DetectRun run;
    test::inwardParams(run.params);
    run.params.peakAverageMs = 0.05f;
    detectFile(run, path);

    ASSERT_EQ(run.count(), static_cast<int>(plan.events.size()));
    for (int i = 1; i <= run.count(); ++i) {
        const test::StoredEvent e = run.row(i);
        const double onset = plan.events[static_cast<size_t>(i - 1)].onsetMs;
        EXPECT_GE(e.timeMs, onset - 0.3) << i;
        EXPECT_LE(e.timeMs, onset + 1.0) << i;
        EXPECT_EQ(e.type, '1') << i;
        EXPECT_NEAR(e.amplitudePa, -40.0 * 0.97, 2.5) << i;
    }
}

}  // namespace
}  // namespace mv

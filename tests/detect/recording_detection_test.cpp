// One detection pass over an opened recording: its table is the frame-by-frame detection of the
// frames read through the frame reader, to the bit, whatever the order of the frames, where the
// hooks stop the pass or where the frames come from; its hooks see each frame with the state it
// begins with.
#include "detect/recording_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "detect/time_parameters.h"
#include "recording/frame_reader.h"
#include "support/busy_recording.h"  // sameTables
#include "support/detect_harness.h"
#include "support/example_recordings.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

struct RecordingDetectionTest : ::testing::Test {
    test::TempDir dir;
    std::optional<Recording> recording;
    FrameGeometry geometry;
    DetectParams params;
    test::RecordingHost host;
    NoMarks marks;
    ProgressState progress;

    void SetUp() override {
        const std::string path = dir.file("cell.abf");
        // Ten frames of 2048 samples with seven inward events.
        ASSERT_TRUE(test::writeExample(path, test::gapFreeExample()));
        params.diffTrigger = -4.0f;
        recording = examineRecording(params, path, host, &geometry);
        ASSERT_TRUE(recording);
        clampTimeParameters(params, geometry.sampleIntervalMs);
    }

    // Set up for the frames detected one by one, each read through the frame reader.
    void prepare(test::DetectRun& run) {
        run.params = params;
        run.params.sweepDisplay = 'N';
        run.geometry = geometry;
        run.traces.allocate(geometry.readSamples);
    }
    void byHand(test::DetectRun& run, int frame) {
        ReadFrame(*recording, geometry, run.params, frame, run.traces);
        run.detect(frame);
    }
};

// Stops the pass before frame `stopAt` of the list (or after it), and keeps the state each frame
// began with.
struct Stopping final : FrameHooks {
    const RecordingDetection* detection = nullptr;
    int stopBefore = -1, stopAfter = -1;
    std::vector<int> seen;
    std::vector<DetectionState> began;
    bool proceed(int index) override { return index != stopBefore; }
    void beforeDetection(int, int frame, const FrameTraces&) override {
        seen.push_back(frame);
        began.push_back(detection->state());
    }
    bool afterDetection(int index, int, const FrameTraces&) override { return index != stopAfter; }
};

TEST_F(RecordingDetectionTest, ItsTableIsTheFramesDetectedOneByOne) {
    const struct {
        const char* name;
        std::vector<int> frames;
        int stopBefore, stopAfter;
        bool completed;
        std::vector<int> detected;
    } cases[] = {
        {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1, -1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"out of order", {5, 1, 2, 2, 10}, -1, -1, true, {5, 1, 2, 2, 10}},
        {"stopped before the fourth", {1, 2, 3, 4, 5, 6}, 3, -1, false, {1, 2, 3}},
        {"stopped after the second", {1, 2, 3, 4, 5, 6}, -1, 1, false, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetectionState state;
        LiveSwitches live{false, ReviewMode::off};
        RecordingDetection detection(params, live, *recording, geometry, state, host, marks,
                                     progress);
        Stopping hooks;
        hooks.detection = &detection;
        hooks.stopBefore = c.stopBefore;
        hooks.stopAfter = c.stopAfter;
        EXPECT_EQ(detection.detectFrames(c.frames, hooks), c.completed);
        EXPECT_EQ(hooks.seen, c.detected);

        // Each frame began with the state the frames before it left.
        test::DetectRun run;
        prepare(run);
        for (std::size_t i = 0; i < c.detected.size(); ++i) {
            EXPECT_EQ(hooks.began[i].runningBaseline, run.detection.runningBaseline) << i;
            EXPECT_EQ(hooks.began[i].decayComplete, run.detection.decayComplete) << i;
            EXPECT_EQ(hooks.began[i].triggerState, run.detection.triggerState) << i;
            byHand(run, c.detected[i]);
        }
        ASSERT_GT(run.count(), 0);
        EXPECT_EQ(detection.table().count(), run.count());
        EXPECT_TRUE(test::sameTables(detection.table(), run.table));
        EXPECT_EQ(state.runningBaseline, run.detection.runningBaseline);
    }
}

// Frames handed in by the hooks (as a preparer on another thread hands them) are the ones
// detected; the pass's own traces stay unread.
struct Handing final : FrameHooks {
    const Recording* recording = nullptr;
    const FrameGeometry* geometry = nullptr;
    FramePreparation preparation;
    FrameTraces traces;
    const FrameTraces* prepared(int, int frame, bool& filtered) override {
        filtered = ReadFrame(*recording, *geometry, preparation, frame, traces);
        return &traces;
    }
};

TEST_F(RecordingDetectionTest, FramesHandedInAreDetectedAsFramesReadHere) {
    const std::vector<int> frames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DetectionState state;
    LiveSwitches live{false, ReviewMode::off};
    RecordingDetection detection(params, live, *recording, geometry, state, host, marks, progress);
    Handing hooks;
    hooks.recording = &*recording;
    hooks.geometry = &geometry;
    hooks.preparation = framePreparationOf(params);
    hooks.traces.allocate(geometry.readSamples);
    EXPECT_TRUE(detection.detectFrames(frames, hooks));
    test::DetectRun run;
    prepare(run);
    for (int k : frames) byHand(run, k);
    ASSERT_GT(run.count(), 0);
    EXPECT_TRUE(test::sameTables(detection.table(), run.table));
    // Its own traces were never read into.
    const std::vector<float>& own = detection.traces().current;
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace mv

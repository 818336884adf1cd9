// Frames prepared on the second thread are the frames the worker would read itself, bit for bit,
// whatever the order of the frames, the autoscale reading, or passes dropped and guessed ahead.
#include "run/frame_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "recording/frame_reader.h"
#include "support/example_recordings.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

struct FramePipelineTest : ::testing::Test {
    test::TempDir dir;
    std::optional<Recording> recording;
    FrameGeometry geometry;
    DetectParams params;

    void SetUp() override {
        const std::string path = dir.file("cell.abf");
        ASSERT_TRUE(test::writeExample(path, test::longExample(0.05)));  // 3 s, 60000 samples
        RecordingOpenError error;
        recording = Recording::open(path, error);
        ASSERT_TRUE(recording);
        params.frameLength = 2048;
        ASSERT_EQ(frameGeometry(*recording, params.frameLength, false, geometry), 0);
    }

    FramePass pass(std::vector<int> frames, bool autoscaling = false) {
        return FramePass{&*recording, geometry, framePreparationOf(params), std::move(frames),
                         autoscaling};
    }

    // The frame as the worker reads it itself.
    FrameTraces direct(const FramePass& p, int frame) {
        FrameTraces t;
        EXPECT_TRUE(ReadFrame(*p.recording, p.geometry, p.preparation, frame, t, p.autoscaling));
        return t;
    }

    static void expectSame(const FrameTraces& got, const FrameTraces& want, int count, int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(std::memcmp(got.current.data(), want.current.data(), count * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(got.derivative.data(), want.derivative.data(), count * sizeof(float)),
                  0);
        EXPECT_EQ(got.realBegin, want.realBegin);
        EXPECT_EQ(got.realEnd, want.realEnd);
        EXPECT_EQ(got.currentAt, got.current.data() + kLeadIn);
    }

    // Takes every frame of `p` from a source on `preparer` and compares it with the direct read.
    void expectPassAsDirect(FramePreparer& preparer, const FramePass& p) {
        FrameTraces own;
        FrameSource source(&preparer, p, own);
        for (int frame : p.frames) {
            bool filtered = false;
            const FrameTraces& got = source.next(filtered);
            EXPECT_TRUE(filtered);
            expectSame(got, direct(p, frame), geometry.readSamples, frame);
        }
    }
};

TEST_F(FramePipelineTest, PreparedFramesAreTheFramesReadDirectly) {
    FramePreparer preparer;
    // In order to the last (short) frame, out of order and repeated, and as the autoscale pass
    // reads them (filtered over the frame only).
    std::vector<int> all;
    for (int f = 1; f <= geometry.frameCount; ++f) all.push_back(f);
    expectPassAsDirect(preparer, pass(all));
    expectPassAsDirect(preparer, pass({5, 1, 2, 2, 9}));
    expectPassAsDirect(preparer, pass({1, 2, 3, 4}, true));
    params.filterHz = 0.0f;
    params.autoShiftBaseline = 'N';
    params.diffWindowMs = 0.5f;
    expectPassAsDirect(preparer, pass({1, 2, 3}));
}

TEST_F(FramePipelineTest, APassLeftEarlyLeavesTheRingToTheNext) {
    FramePreparer preparer;
    std::vector<int> all;
    for (int f = 1; f <= geometry.frameCount; ++f) all.push_back(f);
    for (int round = 0; round < 5; ++round) {
        FrameTraces own;
        FrameSource source(&preparer, pass(all), own);
        bool filtered = false;
        source.next(filtered);
        source.next(filtered);  // the rest of the ring is being filled meanwhile
    }
    expectPassAsDirect(preparer, pass({3, 4, 5}));
}

TEST_F(FramePipelineTest, PassesQueuedAheadServeOnlyTheRunThatAsksForTheirFrames) {
    FramePreparer preparer;
    // A right guess is taken over, in order.
    preparer.queueAhead({pass({1, 2}, true), pass({1, 2, 3, 4})});
    expectPassAsDirect(preparer, pass({1, 2}, true));
    expectPassAsDirect(preparer, pass({1, 2, 3, 4}));
    // A wrong one (another filter) is never served, and does not hold the ring.
    preparer.queueAhead({pass({1, 2, 3, 4, 5, 6}, true), pass({1, 2, 3, 4, 5, 6})});
    params.filterHz = 1000.0f;
    expectPassAsDirect(preparer, pass({1, 2, 3, 4, 5, 6}));
    // Nor is one that is not the first guess left.
    preparer.queueAhead({pass({1, 2}, true), pass({1, 2, 3})});
    expectPassAsDirect(preparer, pass({1, 2, 3}));
}

// The number of fields of an aggregate: the most values it can be initialised from.
struct AnyValue {
    template <class T>
    operator T() const;
};
template <class T, class... Values>
constexpr int fieldCount() {
    if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
        return fieldCount<T, Values..., AnyValue>();
    } else {
        return static_cast<int>(sizeof...(Values));
    }
}

// One setting of the preparation changed, as a pass guessed ahead with another value would have
// it.
struct PlantedSetting {
    const char* name;
    void (*plant)(FramePreparation&);
};

const PlantedSetting kPlantedSettings[] = {
    {"filterHz", [](FramePreparation& f) { f.filterHz = 1000.0f; }},
    {"diffWindowMs", [](FramePreparation& f) { f.diffWindowMs = 0.5f; }},
    {"autoShiftBaseline", [](FramePreparation& f) { f.autoShiftBaseline = 'N'; }},
    {"humRemoval", [](FramePreparation& f) { f.humRemoval = 'Y'; }},
    {"mainsHz", [](FramePreparation& f) { f.mainsHz = 60.0f; }},
};

// A setting that the frame reader takes is a field of FramePreparation; this table must then
// plant it too, or the count below stops the build.
static_assert(fieldCount<FramePreparation>() == static_cast<int>(std::size(kPlantedSettings)));

TEST_F(FramePipelineTest, APassGuessedWithAnySettingOtherThanTheRunsIsRefused) {
    params.filterHz = 500.0f;
    params.diffWindowMs = 2.0f;
    params.autoShiftBaseline = 'Y';
    params.detector.humRemoval = 'N';
    params.detector.mainsHz = 50.0f;
    FramePreparer preparer;
    // The same guess is taken over...
    std::vector<FramePreparer::PassId> ahead = preparer.queueAhead({pass({1, 2, 3})});
    FramePreparer::PassId id = preparer.begin(pass({1, 2, 3}));
    EXPECT_EQ(id, ahead.front());
    preparer.drop(id);
    for (const PlantedSetting& setting : kPlantedSettings) {
        SCOPED_TRACE(setting.name);
        // ...one prepared with any one setting planted is not, even where the traces would not
        // tell (the mains frequency with the hum left in).
        FramePass guessed = pass({1, 2, 3});
        setting.plant(guessed.preparation);
        ASSERT_FALSE(guessed.preparation == framePreparationOf(params));
        ahead = preparer.queueAhead({guessed});
        id = preparer.begin(pass({1, 2, 3}));
        EXPECT_NE(id, ahead.front());
        preparer.drop(id);
        expectPassAsDirect(preparer, pass({1, 2, 3}));
    }
}

TEST_F(FramePipelineTest, AForgottenRecordingCanBeClosedWhileItsPassesWereBeingPrepared) {
    FramePreparer preparer;
    std::vector<int> all;
    for (int f = 1; f <= geometry.frameCount; ++f) all.push_back(f);
    preparer.queueAhead({pass(all), pass(all)});
    preparer.forget(&*recording);
    recording.reset();  // the preparer no longer reads it
    SetUp();
    expectPassAsDirect(preparer, pass({1, 2}));
}

TEST_F(FramePipelineTest, WithoutAPreparerTheSourceReadsIntoTheRunsTraces) {
    FrameTraces own;
    const FramePass p = pass({4, 2});
    FrameSource source(nullptr, p, own);
    bool filtered = false;
    const FrameTraces& got = source.next(filtered);
    EXPECT_EQ(&got, &own);
    expectSame(got, direct(p, 4), geometry.readSamples, 4);
    expectSame(source.next(filtered), direct(p, 2), geometry.readSamples, 2);
}

}  // namespace
}  // namespace mv

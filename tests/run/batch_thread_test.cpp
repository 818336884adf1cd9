// The batch on its worker thread, as the programs run it: the worker's own parameter record and
// what the program adopts from it, a stop that ends a review wait, a Cancel pressed as a file
// starts, and button presses handed over while the review waits.
#include "run/batch_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Presses Cancel the moment the control window shows: the first moment a user can.
struct CancelAtShowHost : test::RecordingHost {
    explicit CancelAtShowHost(ProgressState& progress) : progress(progress) {}
    void showControlWindow(bool shown) override {
        if (shown) progress.lastButton.store(ControlButton::cancel);
    }
    ProgressState& progress;
};

// Every case runs with one thread and with two (frames prepared on a second thread).
struct BatchThreadTest : ::testing::TestWithParam<int> {
    test::TempDir dir;
    test::RecordingHost host;
    test::RunHarness run;
    BatchThread batch;

    BatchSelection cells(std::initializer_list<const char*> names) {
        BatchSelection s;
        s.threads = GetParam();
        for (const char* name : names) {
            s.files.push_back(dir.file(name));
            EXPECT_TRUE(test::writeExample(s.files.back(), test::gapFreeExample()));
        }
        return s;
    }
};

TEST_P(BatchThreadTest, TheWorkerRunsOnItsOwnCopyAndTheProgramAdoptsTheRunsDecisions) {
    std::snprintf(run.params.frameList, sizeof run.params.frameList, "2..3");
    run.params.autoScaleMode = 'A';
    run.params.peakAverageMs = 0.0f;  // below one sample interval: clamped by the run
    const DetectParams before = run.params;
    ASSERT_TRUE(batch.start(run.context(host), run.params, cells({"aaa.abf"})));
    const BatchResult done = batch.join();
    ASSERT_EQ(done.outcome.files.size(), 1u);
    EXPECT_EQ(done.outcome.files[0].report.frames, 10);  // the file's own list, 1..10
    EXPECT_EQ(done.outcome.failed, 0);
    EXPECT_TRUE(fs::exists(dir.file("AAA.PRN")));
    // The program's record was not touched by the run.
    EXPECT_STREQ(run.params.frameList, before.frameList);
    EXPECT_EQ(run.params.autoScaleMode, 'A');
    EXPECT_EQ(run.params.peakAverageMs, 0.0f);

    done.decisions.applyTo(run.params);
    EXPECT_STREQ(run.params.frameList, "1..10");
    EXPECT_EQ(run.params.lastFrame, 10);
    EXPECT_EQ(run.params.autoScaleMode, 'S');
    EXPECT_EQ(run.params.traceMax[0], done.decisions.params.traceMax[0]);
    EXPECT_LT(run.params.traceMin[0], run.params.traceMax[0]);
    EXPECT_EQ(run.params.peakAverageMs, 0.05f);  // one sample interval
    // What the run does not decide stays the program's.
    EXPECT_EQ(run.params.diffTrigger, before.diffTrigger);
}

TEST_P(BatchThreadTest, AStopEndsAReviewWaitAndTheBatch) {
    run.progress.interactive = true;
    run.params.sweepDisplay = 'Y';
    run.params.showTraces = 'Y';  // sweep by sweep: the worker waits after each frame
    ASSERT_TRUE(batch.start(run.context(host), run.params, cells({"aaa.abf", "bbb.abf"})));
    run.progress.wakeEvent.awaitWaiter();  // waiting after frame 1
    batch.pressButton(ControlButton::proceed);
    run.progress.wakeEvent.awaitWaiter();  // waiting after frame 2
    batch.requestStop();
    const BatchResult done = batch.join();
    EXPECT_TRUE(done.outcome.interrupted);
    ASSERT_EQ(done.outcome.files.size(), 1u);
    EXPECT_EQ(done.outcome.files[0].report.frames, 2);
    EXPECT_TRUE(done.outcome.files[0].report.cancelled);
    EXPECT_FALSE(fs::exists(dir.file("AAA.PRN")));
    EXPECT_FALSE(fs::exists(dir.file("BBB.PRN")));
}

TEST_P(BatchThreadTest, AfterAStoppedBatchTheNextRunsInFull) {
    batch.requestStop();  // no batch yet: harmless
    run.progress.interrupted.store(true);
    ASSERT_TRUE(batch.start(run.context(host), run.params, cells({"aaa.abf"})));
    EXPECT_FALSE(batch.start(run.context(host), run.params, cells({"bbb.abf"})));
    const BatchResult done = batch.join();
    EXPECT_FALSE(done.outcome.interrupted);
    ASSERT_EQ(done.outcome.files.size(), 1u);
    EXPECT_EQ(done.outcome.files[0].report.frames, 10);
    EXPECT_TRUE(fs::exists(dir.file("AAA.PRN")));
}

TEST_P(BatchThreadTest, ACancelPressedAsTheFileStartsIsKept) {
    CancelAtShowHost cancelling(run.progress);
    // No autoscale pass (a Cancel there would end only the pass).
    BatchSelection one = cells({"aaa.abf"});
    one.singleFile = true;
    run.params.autoScaleMode = 'S';
    run.params.traceMax[0] = run.params.traceMax[1] = 10.0f;
    run.params.traceMin[0] = run.params.traceMin[1] = -10.0f;
    ASSERT_TRUE(batch.start(run.context(cancelling), run.params, one));
    const BatchResult done = batch.join();
    ASSERT_EQ(done.outcome.files.size(), 1u);
    EXPECT_TRUE(done.outcome.files[0].report.cancelled);
    EXPECT_EQ(done.outcome.files[0].report.frames, 0);
    EXPECT_FALSE(fs::exists(dir.file("AAA.PRN")));
}

TEST_P(BatchThreadTest, DestroyingTheObjectStopsAWaitingBatch) {
    run.progress.interactive = true;
    run.params.sweepDisplay = 'Y';
    run.params.showTraces = 'Y';
    {
        BatchThread waiting;
        ASSERT_TRUE(waiting.start(run.context(host), run.params, cells({"aaa.abf"})));
        run.progress.wakeEvent.awaitWaiter();
    }  // the program closes while the run waits for a button
    EXPECT_TRUE(run.progress.interrupted.load());
    EXPECT_FALSE(fs::exists(dir.file("AAA.PRN")));
}

INSTANTIATE_TEST_SUITE_P(Threads, BatchThreadTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "thread";
                         });

}  // namespace
}  // namespace mv

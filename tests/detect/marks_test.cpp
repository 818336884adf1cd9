// The hooks of the live display: where they are called, with what, and that detection's results
// do not depend on them; the review's cancel.
#include <gtest/gtest.h>

#include <vector>

#include "support/busy_recording.h"
#include "support/counting_marks.h"
#include "support/detect_harness.h"

namespace mv {
namespace {

using test::busyParams;
using test::busyRecording;
using test::CountingMarks;
using test::DetectRun;
using Psc = SyntheticEvent;
using test::sameTables;

TEST(Marks, ResultsDoNotDependOnWhichMarksAreAttached) {
    const auto rec = busyRecording();
    DetectRun quiet;
    busyParams(quiet.params);
    quiet.frames(rec, 1, 3);
    const DetectionState quietState = quiet.detection;

    DetectRun shown;
    busyParams(shown.params);
    shown.params.sweepDisplay = 'Y';
    shown.params.showEvents = 'Y';
    shown.params.liveStats = 'Y';
    CountingMarks marks;
    for (int k = 1; k <= 3; ++k) shown.frame(rec, k, &marks);

    ASSERT_GT(quiet.count(), 3);
    EXPECT_TRUE(sameTables(quiet.table, shown.table));
    EXPECT_EQ(shown.detection.runningBaseline, quietState.runningBaseline);
    EXPECT_EQ(shown.detection.decayComplete, quietState.decayComplete);

    // Every place of the display was reached.
    EXPECT_EQ(marks.levels, 3);
    EXPECT_GT(marks.blanked, 0);
    EXPECT_FALSE(marks.inverted.empty());
    EXPECT_FALSE(marks.baselines.empty());
    const int events = static_cast<int>(marks.onsets.size());
    EXPECT_EQ(marks.reviews, events);  // rejected events are reviewed too
    int rejected = 0;
    for (const EventShapeMark& s : marks.shapes) rejected += s.type == 4;
    EXPECT_GT(rejected, 0);
    EXPECT_EQ(static_cast<int>(marks.labels.size()) + rejected, events);
    EXPECT_GT(events, quiet.count());  // some are too small or rejected, yet drawn
    EXPECT_EQ(marks.labels.back().row, quiet.count());
}

TEST(Marks, DisplayOffNeitherDrawsNorStops) {
    const auto rec = busyRecording();
    DetectRun run;
    busyParams(run.params);
    run.params.showEvents = 'Y';
    run.progress.lastButton = ControlButton::cancel;  // pressed, but nobody reviews
    CountingMarks marks;
    for (int k = 1; k <= 3; ++k) run.frame(rec, k, &marks);
    EXPECT_EQ(marks.total(), 0);
    DetectRun quiet;
    busyParams(quiet.params);
    quiet.frames(rec, 1, 3);
    EXPECT_TRUE(sameTables(quiet.table, run.table));
}

TEST(Marks, CancelInTheFifthReviewLeavesTheRestOfTheFrame) {
    DetectRun run(0.05f, 8192);
    test::inwardParams(run.params);
    run.params.sweepDisplay = 'Y';
    run.params.showEvents = 'Y';
    run.geometry.episodicFrames = true;
    run.params.ignorePeriodMs = 0.0f;
    run.params.sweepTriggerDelayMs = 100.0f;
    SyntheticTrace plan;
    plan.sampleCount = 2 * 8192;
    plan.holdingPa = -5.0;
    for (int i = 0; i < 8; ++i) plan.events.push_back({20.0 + 45.0 * i, -50.0, 0.5, 5.0});
    CountingMarks marks;
    marks.cancelAtReview = 5;
    run.frame(synthesizeTrace(plan), 1, &marks);
    EXPECT_EQ(run.count(), 5);
    EXPECT_EQ(marks.reviews, 5);
    EXPECT_EQ(run.progress.lastButton.load(), ControlButton::cancel);
    EXPECT_LT(run.table.episodePrePa[1], -5.0f);  // the sweep windows still ran
    EXPECT_EQ(run.table.episodeTriggeredPa[1] < -5.0f, true);
}

TEST(Marks, LabelShowsTheLastStoredEvent) {
    DetectRun run;
    test::inwardParams(run.params);
    run.params.sweepDisplay = 'Y';
    run.params.showEvents = 'N';
    run.params.minAmplitudePa = 30.0f;
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    // Too small, stored, too small (a label all the same); the last lies within one
    // differentiation window (41 samples) of the frame's end.
    plan.events = {{10.0, -20.0, 0.5, 5.0},
                   {40.0, -50.0, 0.5, 5.0},
                   {70.0, -20.0, 0.5, 5.0},
                   {101.5, -50.0, 0.5, 5.0}};
    CountingMarks marks;
    run.frame(synthesizeTrace(plan), 1, &marks);
    ASSERT_EQ(run.count(), 2);
    ASSERT_EQ(marks.labels.size(), 4u);
    EXPECT_EQ(marks.labels[0].row, 0);  // nothing stored yet
    EXPECT_EQ(marks.labels[1].row, 1);
    EXPECT_EQ(marks.labels[2].row, 1);  // shows its predecessor
    EXPECT_EQ(marks.labels[2].typeDigit, '1');
    EXPECT_EQ(marks.labels[2].amplitudePa, run.row(1).amplitudePa);
    EXPECT_EQ(marks.labels[3].row, 2);
    EXPECT_TRUE(marks.labels[0].firstHalf);
    EXPECT_FALSE(marks.labels[3].firstHalf);
    EXPECT_EQ(marks.labels[3].listIndex, 3);
    EXPECT_EQ(marks.onsets.size(), 4u);
    EXPECT_EQ(marks.triggerMarks.size(), 3u);  // not for the one at the frame's end
    EXPECT_EQ(marks.shapes.size(), 3u);        // its peak window reaches past the frame
}

}  // namespace
}  // namespace mv

// The review's detection pass on a thread of its own: taken over at once, after it ended, or never
// started, it gives the run's rows to the bit and the run's state at each frame (an event added
// at a detected onset is that event's row); its progress grows to the whole; the frames' marks
// can be drawn while it runs; a replay dropped mid-pass stops it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "review/review_session.h"
#include "review_fixture.h"

namespace mv::test {
namespace {

enum class Start { never, takenAtOnce, takenAfterItEnded };

struct PassCase {
    const char* name;
    Start start;
};

// What the pass told, from its thread.
struct Told {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> steps;
    bool ended() {
        return !steps.empty() && steps.back().first == steps.back().second;
    }
};

struct BackgroundPass : ReviewFixture, ::testing::WithParamInterface<PassCase> {};

TEST_P(BackgroundPass, GivesTheRunsRowsAndStates) {
    ReviewProblem problem;
    auto s = openReview(abf, "", harness.params, problem);
    ASSERT_TRUE(s) << problem.text();
    DetectionReplay& replay = *s->replay;
    Told told;
    if (GetParam().start != Start::never) {
        replay.startPass([&told](int done, int total) {
            std::lock_guard<std::mutex> lock(told.mutex);
            told.steps.emplace_back(done, total);
            told.changed.notify_all();
        });
        // Marks drawn on this thread while the pass may run on its own.
        for (const int frame : replay.frames()) {
            NoMarks marks;
            replay.frameMarks(frame, marks);
        }
    }
    if (GetParam().start == Start::takenAfterItEnded) {
        std::unique_lock<std::mutex> lock(told.mutex);
        told.changed.wait(lock, [&told] { return told.ended(); });
        lock.unlock();
        EXPECT_FALSE(replay.passDone());  // ended, not yet taken over
    }
    const EventTable& again = replay.detected();
    EXPECT_TRUE(replay.passDone());
    EXPECT_TRUE(replay.passEnded());
    ASSERT_EQ(again.count(), runTable.count());
    for (int i = 1; i <= runTable.count(); ++i) EXPECT_EQ(rowOf(again, i), rowOf(runTable, i)) << i;
    // Each event measured again at its own trigger, from the state its frame began with.
    for (int i = 1; i <= runTable.count(); ++i) {
        const EventRow run = rowOf(runTable, i);
        std::string error;
        const std::optional<EventRow> row =
            replay.eventAtTrigger(replay.sampleOfTime(run.timeMs), error);
        ASSERT_TRUE(row) << error;
        EXPECT_EQ(*row, run) << i;
    }
    if (GetParam().start == Start::never) {
        EXPECT_TRUE(told.steps.empty());
        return;
    }
    const int frames = static_cast<int>(replay.frames().size());
    ASSERT_EQ(told.steps.size(), static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        EXPECT_EQ(told.steps[static_cast<size_t>(k)], std::make_pair(k + 1, frames)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Replays, BackgroundPass,
                         ::testing::Values(PassCase{"never_started", Start::never},
                                           PassCase{"taken_at_once", Start::takenAtOnce},
                                           PassCase{"taken_after_it_ended",
                                                    Start::takenAfterItEnded}),
                         [](const auto& info) { return std::string(info.param.name); });

using BackgroundPassStop = ReviewFixture;

TEST_F(BackgroundPassStop, ADroppedReplayStopsItsPass) {
    ReviewProblem problem;
    auto s = openReview(abf, "", harness.params, problem);
    ASSERT_TRUE(s) << problem.text();
    std::mutex mutex;
    std::condition_variable firstFrame;
    int done = 0;
    s->replay->startPass([&](int d, int) {
        std::lock_guard<std::mutex> lock(mutex);
        done = d;
        firstFrame.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        firstFrame.wait(lock, [&] { return done >= 1; });
    }
    s.reset();  // returns once the pass has stopped: nothing touches the replay after
    SUCCEED();
}

}  // namespace
}  // namespace mv::test

// The decisions model: statuses, additions, undo and redo of every decision, unsaved changes.
#include <gtest/gtest.h>

#include "review/review_model.h"

namespace mv {
namespace {

// Takes the decisions model through rejecting, accepting, toggling and adding, and compares what
// it holds as one line of text. The three events are handed over out of order, at 30, 10 and 20
// ms, so an index used in the tests counts in order of time and not of entry. The text made from
// the model, such as "10:detected 20:detected 30:detected ", is what the undo test collects after
// its decisions and checks again on the way back and forth.
ReviewModel threeEvents() {
    std::vector<ReviewEvent> events;
    for (float t : {30.0f, 10.0f, 20.0f}) {
        ReviewEvent e;
        e.row.timeMs = t;
        events.push_back(e);
    }
    return ReviewModel(events);
}

std::string statuses(const ReviewModel& m) {
    std::string out;
    for (const ReviewEvent& e : m.events()) {
        out += std::to_string(static_cast<int>(e.row.timeMs)) + ":" + statusName(e.status) + " ";
    }
    return out;
}

TEST(ReviewModel, KeepsEventsInTimeOrder) {
    EXPECT_EQ(statuses(threeEvents()), "10:detected 20:detected 30:detected ");
}

TEST(ReviewModel, UndoAndRedoGoOverAMixedSequence) {
    ReviewModel m = threeEvents();
    // Entry 0 is the text before the first decision and entry k the text after the k-th.
    std::vector<std::string> states{statuses(m)};
    EventRow row;
    row.timeMs = 15.0f;
    ASSERT_TRUE(m.reject(0, "t1"));
    states.push_back(statuses(m));
    // The event at 15 ms takes index 1 and moves the later ones up, so the 30 ms event is index 3
    // from here on.
    ASSERT_EQ(m.add(row, "t2"), 1);
    states.push_back(statuses(m));
    ASSERT_TRUE(m.accept(3, "t3"));
    states.push_back(statuses(m));
    ASSERT_TRUE(m.toggle(1, "t4"));  // the added event rejected
    states.push_back(statuses(m));
    ASSERT_TRUE(m.toggle(0, "t5"));  // the rejected one accepted again
    states.push_back(statuses(m));
    EXPECT_EQ(states.back(), "10:accepted 15:rejected 20:detected 30:accepted ");
    EXPECT_FALSE(m.accept(0, "t6"));  // already accepted: no decision

    for (size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(m.canUndo());
        m.undo();
        EXPECT_EQ(statuses(m), states[k - 1]) << k;
    }
    EXPECT_FALSE(m.canUndo());
    for (size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(m.canRedo());
        m.redo();
        EXPECT_EQ(statuses(m), states[k]) << k;
    }
    EXPECT_FALSE(m.canRedo());
    // A new decision after an undo drops what could have been redone.
    m.undo();
    // The two undos take back t5 and t4, so 10 is rejected and 15 added again.
    m.undo();
    ASSERT_TRUE(m.reject(3, "t7"));
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(statuses(m), "10:rejected 15:added 20:detected 30:rejected ");
}

TEST(ReviewModel, UnsavedFollowsUndoBackToTheSavedState) {
    ReviewModel m = threeEvents();
    EXPECT_FALSE(m.unsaved());
    m.reject(0, "t1");
    EXPECT_TRUE(m.unsaved());
    m.markSaved();
    EXPECT_FALSE(m.unsaved());
    m.reject(1, "t2");
    EXPECT_TRUE(m.unsaved());
    m.undo();
    EXPECT_FALSE(m.unsaved());
    // This goes back past the save, so the model differs from the saved state once more.
    m.undo();
    EXPECT_TRUE(m.unsaved());
}

TEST(ReviewModel, CountsAndBrowsing) {
    ReviewModel m = threeEvents();
    m.reject(1, "t");
    EventRow row;
    row.timeMs = 25.0f;
    m.add(row, "t");
    // Kept are 10, 25 and 30, the added event included.
    EXPECT_EQ(m.keptCount(), 3);
    EXPECT_EQ(m.rejectedCount(), 1);
    EXPECT_EQ(m.addedCount(), 1);
    EXPECT_EQ(m.nextUndecided(0), 3);  // 10 -> 30 (20 rejected, 25 added)
    EXPECT_EQ(m.nextUndecided(3), 0);  // wraps
    // 25 is 1 ms away, 20 is 4.
    EXPECT_EQ(m.nearest(24.0), 2);
    EXPECT_EQ(m.nearest(99.0), 3);
    EXPECT_EQ(m.add(row, "t"), 2);  // the same time is not added twice
    EXPECT_EQ(m.size(), 4);
}

}  // namespace
}  // namespace mv

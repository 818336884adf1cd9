/*
 * Keeps the events sorted by time and a linear history of changes, of which the first done_ are in
 * effect. A decision or an addition builds a Change, cuts off whatever had been undone, appends
 * the new one and runs it through apply; undo and redo move done_ and run apply backwards or
 * forwards. Changes refer to their event by its exact time and not by position, because additions
 * shift positions. Since they also hold whole copies of the event, later corrections to an event
 * have to be written into the history as well.
 */
#include "review/review_model.h"

#include <algorithm>
#include <cmath>

namespace mv {

const char* statusName(EventStatus status) {
    switch (status) {
        case EventStatus::detected:
            return "detected";
        case EventStatus::accepted:
            return "accepted";
        case EventStatus::rejected:
            return "rejected";
        case EventStatus::added:
            return "added";
    }
    return "detected";
}

const char* statusText(const ReviewEvent& e) {
    return e.toBeDecided() ? "to be decided" : statusName(e.status);
}

std::optional<EventStatus> statusNamed(const std::string& name) {
    for (EventStatus s : {EventStatus::detected, EventStatus::accepted, EventStatus::rejected,
                          EventStatus::added}) {
        if (name == statusName(s)) return s;
    }
    return std::nullopt;
}

// The binary searches below depend on this order; the stable sort leaves events with equal times
// in the order given.
ReviewModel::ReviewModel(std::vector<ReviewEvent> events) : events_(std::move(events)) {
    std::stable_sort(
        events_.begin(), events_.end(),
        [](const ReviewEvent& a, const ReviewEvent& b) { return a.row.timeMs < b.row.timeMs; });
}

// The position of the first event not earlier than `timeMs`, or size() when all are earlier.
int ReviewModel::insertionPoint(float timeMs) const {
    const auto it =
        std::lower_bound(events_.begin(), events_.end(), timeMs,
                         [](const ReviewEvent& e, float t) { return e.row.timeMs < t; });
    return static_cast<int>(it - events_.begin());
}

// Compares floats exactly, so it finds an event only by the very value stored in its row, not by a
// rounded or recomputed time.
int ReviewModel::indexOfTime(float timeMs) const {
    const int i = insertionPoint(timeMs);
    return i < size() && at(i).row.timeMs == timeMs ? i : -1;
}

int ReviewModel::nearest(double timeMs) const {
    if (events_.empty()) return -1;
    const int i = insertionPoint(static_cast<float>(timeMs));
    if (i >= size()) return size() - 1;
    if (i == 0) return 0;
    // Only the two neighbours of the insertion point can be nearest. A tie goes to the earlier
    // one: with events at 10 and 20 ms, 15 ms gives the event at 10.
    return std::abs(at(i).row.timeMs - timeMs) < std::abs(at(i - 1).row.timeMs - timeMs) ? i
                                                                                         : i - 1;
}

int ReviewModel::nextUndecided(int from) const {
    const int n = size();
    for (int k = 1; k <= n; ++k) {
        // With five events and `from` 3 the order is 4, 0, 1, 2, 3, so `from` itself is tried
        // last. A negative `from` starts at 0, and with no events the loop is not entered, so
        // there is no division by zero.
        const int i = ((from < 0 ? -1 : from) + k) % n;
        if (at(i).status == EventStatus::detected) return i;
    }
    return -1;
}

void ReviewModel::apply(const Change& c, bool forward) {
    if (c.addition) {
        if (forward) {
            // The position is looked up afresh, because it may differ from the one at the time of
            // the first insertion.
            events_.insert(events_.begin() + insertionPoint(c.timeMs), c.after);
        } else {
            const int i = indexOfTime(c.timeMs);
            if (i >= 0) events_.erase(events_.begin() + i);
        }
        return;
    }
    const int i = indexOfTime(c.timeMs);
    // The whole event is replaced, not just its status, so undo also brings back the earlier
    // decision time.
    if (i >= 0) events_[static_cast<size_t>(i)] = forward ? c.after : c.before;
}

bool ReviewModel::setStatus(int i, EventStatus status, const std::string& now) {
    if (i < 0 || i >= size() || at(i).status == status) return false;
    Change c;
    c.timeMs = at(i).row.timeMs;
    c.before = at(i);
    c.after = at(i);
    c.after.status = status;
    c.after.decidedAt = now;
    // A new decision after an undo discards the undone changes; they can no longer be redone.
    changes_.resize(static_cast<size_t>(done_));
    // Saved at 5, undone to 3, then two new decisions: done_ is 5 again, but with a different
    // history. The -1 keeps unsaved() true there, as done_ is never negative.
    if (savedAt_ > done_) savedAt_ = -1;  // the saved state can no longer be reached
    changes_.push_back(c);
    ++done_;
    apply(c, true);
    return true;
}

bool ReviewModel::accept(int i, const std::string& now) {
    if (i < 0 || i >= size()) return false;
    // An event the user added goes back to `added` and not `accepted`, so rejecting and accepting
    // it again restores its first status.
    return setStatus(i, at(i).added ? EventStatus::added : EventStatus::accepted, now);
}

bool ReviewModel::reject(int i, const std::string& now) {
    return setStatus(i, EventStatus::rejected, now);
}

bool ReviewModel::toggle(int i, const std::string& now) {
    if (i < 0 || i >= size()) return false;
    // An undecided event counts as kept, so the first toggle rejects it.
    return at(i).kept() ? reject(i, now) : accept(i, now);
}

int ReviewModel::add(const EventRow& row, const std::string& now) {
    const int existing = indexOfTime(row.timeMs);
    // This holds for a rejected event too: its position is returned and it stays rejected.
    if (existing >= 0) return existing;
    Change c;
    c.timeMs = row.timeMs;
    c.addition = true;
    c.after.row = row;
    c.after.status = EventStatus::added;
    c.after.added = true;
    c.after.decidedAt = now;
    changes_.resize(static_cast<size_t>(done_));
    if (savedAt_ > done_) savedAt_ = -1;
    changes_.push_back(c);
    ++done_;
    apply(c, true);
    return indexOfTime(row.timeMs);
}

int ReviewModel::undo() {
    if (!canUndo()) return -1;
    const Change& c = changes_[static_cast<size_t>(--done_)];
    apply(c, false);
    // An undone addition leaves no event at that time, so its nearest neighbour is returned, or -1
    // when no event is left.
    const int i = c.addition ? nearest(c.timeMs) : indexOfTime(c.timeMs);
    return i;
}

int ReviewModel::redo() {
    if (!canRedo()) return -1;
    // The index is taken before the increment: changes_[done_] is the first undone change.
    const Change& c = changes_[static_cast<size_t>(done_++)];
    apply(c, true);
    return indexOfTime(c.timeMs);
}

// Rows and foundBy of the detected events stay as they are; only status and decision time are
// reset.
void ReviewModel::clearDecisions() {
    std::vector<ReviewEvent> kept;
    for (ReviewEvent e : events_) {
        if (e.added) continue;
        e.status = EventStatus::detected;
        e.decidedAt.clear();
        kept.push_back(e);
    }
    events_ = std::move(kept);
    changes_.clear();
    done_ = 0;
    savedAt_ = 0;
}

void ReviewModel::setMeasuredRow(int i, const EventRow& row) {
    if (i < 0 || i >= size()) return;
    // The old time must be read before the row is overwritten, as it is the key for finding this
    // event's changes. Those changes then take the new time; otherwise undo and redo would look
    // for a time no longer in the list.
    const float was = at(i).row.timeMs;
    events_[static_cast<size_t>(i)].row = row;
    events_[static_cast<size_t>(i)].measured = true;
    // The same event in the history carries the same row.
    for (Change& c : changes_) {
        if (c.timeMs != was) continue;
        c.timeMs = row.timeMs;
        c.before.row = row;
        c.after.row = row;
        c.before.measured = c.after.measured = true;
    }
}

void ReviewModel::setFoundBy(int i, char foundBy) {
    if (i < 0 || i >= size()) return;
    const float t = at(i).row.timeMs;
    events_[static_cast<size_t>(i)].foundBy = foundBy;
    for (Change& c : changes_) {
        // Both copies get the value because apply writes back whole events, and an undo would
        // otherwise restore the old foundBy.
        if (c.timeMs == t) c.before.foundBy = c.after.foundBy = foundBy;
    }
}

int ReviewModel::keptCount() const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [](const ReviewEvent& e) { return e.kept(); }));
}

int ReviewModel::rejectedCount() const {
    return size() - keptCount();
}

int ReviewModel::addedCount() const {
    // Added events that were rejected later are left out here and counted by rejectedCount.
    return static_cast<int>(std::count_if(
        events_.begin(), events_.end(), [](const ReviewEvent& e) { return e.added && e.kept(); }));
}

}  // namespace mv

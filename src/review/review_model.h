// The review's decisions over a recording's events: each event detected by the run or added by
// the user, its status, when it was last decided, and the undo and redo of every decision.
//
// Events are kept in time order; an event is known by its position in that order, which an
// addition or its undo shifts (the caller asks again after each change).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "detect/event_row.h"

namespace mv {

enum class EventStatus { detected, accepted, rejected, added };

const char* statusName(EventStatus status);  // "detected", "accepted", "rejected", "added"
std::optional<EventStatus> statusNamed(const std::string& name);

struct ReviewEvent {
    EventRow row;
    EventStatus status = EventStatus::detected;
    bool added = false;     // the user added it (else the run detected it)
    bool measured = true;   // row measured by detection (else read back from a table)
    std::string decidedAt;  // UTC time of the last decision, empty while undecided
    // Which detectors found it when the run used several (bits: 1 derivative, 2 deconvolution,
    // 4 template fit, as the methods table says); 0 otherwise, or not known yet.
    char foundBy = 0;

    bool kept() const { return status != EventStatus::rejected; }
    // Found by one of several detectors only and not decided on yet.
    bool toBeDecided() const {
        return status == EventStatus::detected && (foundBy == 1 || foundBy == 2 || foundBy == 4);
    }
};

// The status as the review shows it: "to be decided" for an event found by one of two
// detectors only while undecided, else statusName.
const char* statusText(const ReviewEvent& e);

class ReviewModel {
  public:
    ReviewModel() = default;
    explicit ReviewModel(std::vector<ReviewEvent> events);

    const std::vector<ReviewEvent>& events() const { return events_; }
    int size() const { return static_cast<int>(events_.size()); }
    const ReviewEvent& at(int i) const { return events_[static_cast<size_t>(i)]; }

    // Decisions, each one undoable; `now` is the decision's time. A change to the status the
    // event already has is no decision (false).
    bool accept(int i, const std::string& now);
    bool reject(int i, const std::string& now);
    bool toggle(int i, const std::string& now);  // kept <-> rejected
    // Adds `row` as an added event; returns its position. An event at the same time already
    // present is not added twice (its position is returned, nothing changes).
    int add(const EventRow& row, const std::string& now);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < static_cast<int>(changes_.size()); }
    // Returns the position of the event concerned (-1 when there was nothing to do).
    int undo();
    int redo();

    // The state without any decision: every detected event, nothing added; the history goes.
    void clearDecisions();

    // Positions, for the browsing keys.
    int indexOfTime(float timeMs) const;  // exact, -1 when none
    int nearest(double timeMs) const;     // -1 when empty
    int nextUndecided(int from) const;    // after `from`, wrapping; -1 when none

    // The row detection measures for event i replaces the one read back from a table (its time
    // moves by less than the table's precision, never past a neighbour).
    void setMeasuredRow(int i, const EventRow& row);
    // Which detector found event i (no decision; kept through undo and redo).
    void setFoundBy(int i, char foundBy);

    int keptCount() const;
    int rejectedCount() const;
    int addedCount() const;
    bool unsaved() const { return done_ != savedAt_; }
    void markSaved() { savedAt_ = done_; }

  private:
    struct Change {
        float timeMs = 0.0f;
        bool addition = false;
        ReviewEvent before, after;  // for an addition `after` is the event added
    };
    bool setStatus(int i, EventStatus status, const std::string& now);
    void apply(const Change& c, bool forward);
    int insertionPoint(float timeMs) const;

    std::vector<ReviewEvent> events_;
    std::vector<Change> changes_;
    int done_ = 0;
    int savedAt_ = 0;
};

}  // namespace mv

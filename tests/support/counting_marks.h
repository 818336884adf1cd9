// A marks implementation for tests: counts every hook call, keeps the payloads, and can press
// Cancel in the review after a given event.
#pragma once

#include <vector>

#include "detect/detect_marks.h"

namespace mv::test {

// Hooks either raise a counter or append to a list, so the lists hold the calls of their kind in
// the order they came. Nothing resets them: one object used for several frames adds them up.
struct CountingMarks : DetectMarks {
    void triggerLevel(float) override { ++levels; }
    void blankedTrigger(const BlankedTriggerMark& m) override {
        ++blanked;
        // Only the latest blanked trigger is kept; it has meaning only once blanked is above 0.
        lastBlanked = m;
    }
    void runningBaseline(float level) override { baselines.push_back(level); }
    void eventBaseline(const EventBaselineMark& m) override { eventBaselines.push_back(m); }
    void invertedEvent(const InvertedMark& m) override { inverted.push_back(m); }
    void eventShape(const EventShapeMark& m) override { shapes.push_back(m); }
    void onsetLine(int onset) override { onsets.push_back(onset); }
    void triggerMark(int trigger, float) override { triggerMarks.push_back(trigger); }
    void label(const LabelMark& m) override { labels.push_back(m); }
    void reviewStep(LiveSwitches&, ProgressState& progress) override {
        ++reviews;
        // The count is raised first, so cancelAtReview = 2 presses Cancel during the second
        // review. The count is at least 1 here, which is why 0 never matches.
        if (reviews == cancelAtReview) progress.lastButton = ControlButton::cancel;
    }

    // Every hook call adds exactly one, whether it was counted or stored.
    int total() const {
        return levels + blanked +
               static_cast<int>(baselines.size() + eventBaselines.size() + inverted.size() +
                                shapes.size() + onsets.size() + triggerMarks.size() +
                                labels.size()) +
               reviews;
    }

    int levels = 0;
    int blanked = 0;
    BlankedTriggerMark lastBlanked;
    std::vector<float> baselines;
    std::vector<EventBaselineMark> eventBaselines;
    std::vector<InvertedMark> inverted;
    std::vector<EventShapeMark> shapes;
    std::vector<int> onsets;
    std::vector<int> triggerMarks;
    std::vector<LabelMark> labels;
    int reviews = 0;
    int cancelAtReview = 0;  // 0: never
};

}  // namespace mv::test

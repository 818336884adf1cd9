// The inverted-event rules and the half-width rule. Transient blanking is tested with the
// trigger scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/event_rejection.h"
#include "support/counting_marks.h"
#include "support/detect_harness.h"

namespace mv {
namespace {

using test::DetectRun;
using Psc = SyntheticEvent;
using Types = std::vector<char>;

// An inward event at 40 ms (-50 pA, 0.5/5 ms): its steepest slope is about -25 pA/ms, and on the
// decay the derivative turns to about +7 pA/ms (29 % of it) from 2.9 ms after the start. With
// `blip`, a small outward current 4 ms earlier raises the derivative to about +3.6 pA/ms (14 %)
// before the event.
std::vector<float> eventRecording(bool blip) {
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    plan.events = {{40.0, -50.0, 0.5, 5.0}};
    if (blip) plan.events.push_back({36.0, 8.0, 0.3, 3.0});
    return synthesizeTrace(plan);
}

std::string markKinds(const test::CountingMarks& marks) {
    std::string kinds;
    for (const InvertedMark& m : marks.inverted) kinds += "PRFM"[static_cast<int>(m.kind)];
    return kinds;
}

TEST(InvertedEvents, RulesOnAndOff) {
    struct Case {
        float pct, withinMs, postMs, preMs;
        bool blip;
        bool kept;
        const char* marks;  // P post, R pre, F must-invert found, M must-invert missing
    } cases[] = {
        {0, 5, 5, 5, true, true, ""},      // a percentage of 0 switches all three off
        {20, 0, 0, 0, false, true, ""},    // no window: off
        {20, 0, 5, 0, false, false, "P"},  // inverts within 5 ms after the steepest slope
        {20, 0, 1, 0, false, true, ""},    // but not within 1 ms
        {40, 0, 5, 0, false, true, ""},    // never by 40 %
        {20, 5, 0, 0, false, true, "F"},   // must invert, and does
        {40, 5, 0, 0, false, false, "M"},  // must invert by 40 %, and does not
        {20, 1, 0, 0, false, false, "M"},  // not within 1 ms
        {20, 5, 5, 0, false, true, "PF"},  // inverts within both windows: accepted
        {10, 0, 0, 5, true, false, "R"},   // the outward blip before the event
        {10, 0, 0, 5, false, true, ""},    // nothing before it
        {10, 0, 0, 1, true, true, ""},     // the pre window stops short of the blip
        {10, 5, 0, 5, true, true, "RF"},   // must-invert on decides alone
    };
    for (const Case& c : cases) {
        DetectRun run;
        test::inwardParams(run.params);
        run.params.sweepDisplay = 'Y';
        run.params.showEvents = 'N';
        run.params.invertedAmpPct = c.pct;
        run.params.invertWithinMs = c.withinMs;
        run.params.postRejectMs = c.postMs;
        run.params.preRejectMs = c.preMs;
        test::CountingMarks marks;
        run.frame(eventRecording(c.blip), 1, &marks);
        const std::string where = std::to_string(c.pct) + " " + std::to_string(c.withinMs) + " " +
                                  std::to_string(c.postMs) + " " + std::to_string(c.preMs) +
                                  (c.blip ? " blip" : "");
        EXPECT_EQ(run.count(), c.kept ? 1 : 0) << where;
        EXPECT_EQ(markKinds(marks), c.marks) << where;
        ASSERT_EQ(marks.shapes.size(), 1u) << where;
        EXPECT_EQ(marks.shapes[0].type, c.kept ? 1 : 4) << where;   // drawn either way
        EXPECT_EQ(marks.labels.size(), c.kept ? 1u : 0u) << where;  // labelled only when kept
    }
}

TEST(HalfWidthRule, Limits) {
    struct Case {
        float halfWidthMs, limitMs;
        bool rejected;
    } cases[] = {
        {2.0f, 2.0f, false},  {1.99f, 2.0f, true},  {-1.0f, 2.0f, true},  {50.0f, 2.0f, false},
        {2.0f, -2.0f, false}, {2.01f, -2.0f, true}, {-1.0f, -2.0f, true}, {0.1f, -2.0f, false},
        {-1.0f, 0.0f, false}, {0.01f, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(halfWidthRejects(c.halfWidthMs, c.limitMs), c.rejected)
            << c.halfWidthMs << " " << c.limitMs;
    }
}

TEST(HalfWidthRule, OnAMeasuredEvent) {
    // Half width 5.018 ms.
    for (const auto& [limit, kept] :
         {std::pair{5.0f, 1}, {-5.0f, 0}, {6.0f, 0}, {-6.0f, 1}, {0.0f, 1}}) {
        DetectRun run;
        test::inwardParams(run.params);
        run.params.halfWidthLimitMs = limit;
        run.frame(eventRecording(false), 1);
        EXPECT_EQ(run.count(), kept) << limit;
    }
}

TEST(HalfWidthRule, RejectedEventStillClassifiesTheNext) {
    DetectRun run;
    test::inwardParams(run.params);
    run.params.halfWidthLimitMs = -3.0f;
    SyntheticTrace plan;
    plan.sampleCount = 3 * 2048;
    // A slow event (half width about 8 ms), rejected, then a fast one on its decay.
    plan.events = {{20.0, -50.0, 0.5, 8.0}, {25.0, -40.0, 0.3, 1.0}};
    run.frame(synthesizeTrace(plan), 1);
    EXPECT_EQ(run.types(), (Types{'3'}));
}

}  // namespace
}  // namespace mv

// Adopting a run's decisions takes exactly what a run decides on its own copy of the record:
// scaling, clamped times, the frame length and list, the switches; nothing the user set
// otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "params/review_mode.h"
#include "run/run_state.h"

namespace mv {
namespace {

// One case per record member. `change` sets the member on the run's copy, `adopted` compares that
// member in the two records after applyTo, and `decided` is the answer expected of the comparison.
// The value must differ from the member's default: with the default, a decided member would pass
// even if nothing was copied, and an undecided one would fail because both sides agree anyway.
struct MemberCase {
    const char* name;
    std::function<void(DetectParams&)> change;  // on the run's record
    std::function<bool(const DetectParams& adopted, const DetectParams& run)> adopted;
    bool decided;  // the program takes it from the run
};

class RunStateApply : public ::testing::TestWithParam<MemberCase> {};

TEST_P(RunStateApply, TakesWhatTheRunDecidesOnly) {
    const MemberCase& c = GetParam();
    const DetectParams program;
    RunState run = RunState::of(program);
    c.change(run.params);
    // `adopted` starts as an untouched copy of `program`, so a changed member can match the run's
    // only if applyTo carried it over.
    DetectParams adopted = program;
    run.applyTo(adopted);
    EXPECT_EQ(c.adopted(adopted, run.params), c.decided);
}

// `name` serves both as the test's text and as the member access, so an array element such as
// traceMax[1] works too. The check uses ==, which on a whole char array would compare addresses;
// that is why frameList has its case written out below.
#define MEMBER(name, value, decided)                                                           \
    MemberCase {                                                                               \
        #name, [](DetectParams& p) { p.name = value; },                                        \
            [](const DetectParams& a, const DetectParams& r) { return a.name == r.name; },     \
            decided                                                                            \
    }

INSTANTIATE_TEST_SUITE_P(
    Members, RunStateApply,
    ::testing::Values(
        MEMBER(autoScaleMode, 'S', true), MEMBER(traceMax[1], 123.0f, true),
        MEMBER(traceMin[0], -77.0f, true), MEMBER(diffWindowMs, 0.05f, true),
        MEMBER(peakAverageMs, 0.05f, true), MEMBER(peakSearchMs, 0.05f, true),
        MEMBER(typeIIIBaselineMs, 0.05f, true), MEMBER(triggerDurationMs, 0.05f, true),
        MEMBER(typeIDeadMs, 0.05f, true), MEMBER(frameLength, 4000, true),
        MEMBER(requestedFrameLength, 2048, true), MEMBER(heldFrameLength, 4000, true),
        MEMBER(firstFrame, 3, true), MEMBER(lastFrame, 12, true),
        MEMBER(fileInfoLoaded, 1, true),
        MemberCase{"frameList",
                   [](DetectParams& p) { std::snprintf(p.frameList, sizeof p.frameList, "1..12"); },
                   [](const DetectParams& a, const DetectParams& r) {
                       return std::strcmp(a.frameList, r.frameList) == 0;
                   },
                   true},
        // What the user sets and no run changes stays the program's.
        MEMBER(diffTrigger, -9.0f, false), MEMBER(filterHz, 1000.0f, false),
        MEMBER(exportScan, 'N', false), MEMBER(showAxes, 'Y', false)),
    [](const ::testing::TestParamInfo<MemberCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // traceMax[1] becomes traceMax_1_.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '[' || ch == ']') ch = '_';
        return name;
    });

#undef MEMBER

TEST(RunStateApply, TakesTheSwitchesAsTheUserLeftThem) {
    DetectParams program;
    program.sweepDisplay = 'Y';
    program.showTraces = 'Y';
    program.showEvents = 'N';
    RunState run = RunState::of(program);
    EXPECT_EQ(run.live, (LiveSwitches{true, ReviewMode::bySweep}));
    // Both switches now differ from what `program` still holds, so the values checked below can
    // only come from `live`.
    run.live = {false, ReviewMode::byEvent};
    run.applyTo(program);
    EXPECT_EQ(program.sweepDisplay, 'N');
    EXPECT_EQ(reviewMode(program), ReviewMode::byEvent);
}

}  // namespace
}  // namespace mv

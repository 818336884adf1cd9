// The note's hint when a batch's events look like noise: the trace shows them going the other way
// than the trigger looks (else their median amplitude does), or most of them are Type III.
#include "app/gui/trigger_hint.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

CellRow row(const char* name, int events, int typeThree, double medianPa, double trigger) {
    CellRow r;
    r.recording = name;
    r.analysed = true;
    r.events = events;
    r.byType[0] = events - typeThree;
    r.byType[2] = typeThree;
    r.medianAmplitudePa = medianPa;
    r.triggerLevel = trigger;
    return r;
}

struct HintCase {
    const char* name;
    std::vector<CellRow> rows;
    std::string hint;
    std::vector<int> shown = {};  // the way each recording's trace shows its events
    std::map<std::string, double> suggested = {};  // the triggers Suggest Trigger set
};

TEST(TriggerHint, SaysWhenTheEventsLookLikeNoise) {
    const HintCase cases[] = {
        {"fitting", {row("/d/a.abf", 200, 20, -30.0, -4.0)}, ""},
        {"half Type III is not most", {row("/d/a.abf", 200, 100, -30.0, -4.0)}, ""},
        {"too few events", {row("/d/a.abf", 9, 9, 30.0, -4.0)}, ""},
        {"most Type III",
         {row("/d/a.abf", 665, 600, 12.0, 1.0)},
         "Most events of a.abf are Type III (600 of 665): the trigger may not fit; Suggest "
         "Trigger proposes one."},
        {"other sign",
         {row("/d/a.abf", 50, 0, -30.0, 1.0)},
         "The events of a.abf go inward, the trigger looks for outward ones: the trigger may not "
         "fit; Suggest Trigger proposes one."},
        {"several",
         {row("/d/ok.abf", 50, 0, -30.0, -4.0), row("/d/b.abf", 50, 40, 3.0, 1.0),
          row("/d/c.abf", 50, 0, 30.0, -1.0)},
         "Most events of b.abf are Type III (40 of 50) (and 1 more recording): the trigger may "
         "not fit; Suggest Trigger proposes one."},
        {"failed rows say nothing", {CellRow{}}, ""},
        // A trigger of the wrong sign finds noise and decays: the trace's polarity names the
        // cause, whatever the found events' median says.
        {"trace inward, trigger outward",
         {row("/d/a.abf", 665, 600, 12.0, 1.0)},
         "The events of a.abf go inward, the trigger looks for outward ones: the trigger may not "
         "fit; Suggest Trigger proposes one.",
         {-1}},
        {"trace inward, trigger outward, few Type III",
         {row("/d/a.abf", 665, 100, 12.0, 1.0)},
         "The events of a.abf go inward, the trigger looks for outward ones: the trigger may not "
         "fit; Suggest Trigger proposes one.",
         {-1}},
        {"trace agrees with the trigger", {row("/d/a.abf", 50, 0, -30.0, 1.0)}, "", {1}},
        {"trace undecided: the median speaks",
         {row("/d/a.abf", 50, 0, -30.0, 1.0)},
         "The events of a.abf go inward, the trigger looks for outward ones: the trigger may not "
         "fit; Suggest Trigger proposes one.",
         {0}},
        {"second recording's trace disagrees",
         {row("/d/ok.abf", 50, 0, -30.0, -4.0), row("/d/b.abf", 50, 0, 3.0, 1.0)},
         "The events of b.abf go inward, the trigger looks for outward ones: the trigger may not "
         "fit; Suggest Trigger proposes one.",
         {-1, -1}},
        // After Suggest Trigger's proposal was applied, a busy recording's Type III majority
        // is no reason to propose it again; another trigger since is.
        {"the suggested trigger in effect",
         {row("/d/a.abf", 555, 312, -20.0, -2.97)},
         "",
         {-1},
         {{"/d/a.abf", -2.97}}},
        {"another trigger than the one suggested",
         {row("/d/a.abf", 555, 312, -20.0, -4.0)},
         "Most events of a.abf are Type III (312 of 555): the trigger may not fit; Suggest "
         "Trigger proposes one.",
         {-1},
         {{"/d/a.abf", -2.97}}},
        {"suggested for another recording",
         {row("/d/a.abf", 555, 312, -20.0, -2.97)},
         "Most events of a.abf are Type III (312 of 555): the trigger may not fit; Suggest "
         "Trigger proposes one.",
         {-1},
         {{"/d/b.abf", -2.97}}},
    };
    for (const HintCase& c : cases) {
        EXPECT_EQ(triggerHint(c.rows, c.shown, c.suggested), c.hint) << c.name;
    }
}

}  // namespace
}  // namespace mv

/*
 * Checks three things: pairing detected times with known onsets, generating the same recording
 * twice, and reading event times from a text table. The pairing cases use hand-made onsets, so
 * they don't depend on the generator. Times are in milliseconds except in the table, which holds
 * seconds.
 */
#include "synth/example_recording.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace mv {
namespace {

std::vector<SyntheticEvent> onsets(std::initializer_list<double> ms) {
    std::vector<SyntheticEvent> events;
    for (double t : ms) {
        SyntheticEvent e;
        e.onsetMs = t;
        events.push_back(e);
    }
    return events;
}

TEST(ExampleRecording, MatchingPairsEachKnownEventOnce) {
    struct Case {
        std::vector<double> detected;
        int found, other;
    };
    // The last two onsets are 5 ms apart, so their windows (199 to 204 and 204 to 209) meet only
    // at 204, and the cases can tell which onset a time belongs to.
    const auto known = onsets({100.0, 200.0, 205.0});
    const Case cases[] = {
        {{101.0, 201.0, 206.0}, 3, 0},  // each trigger shortly after its onset
        {{101.0, 101.5}, 1, 1},         // one event found twice: the second is other
        {{99.5, 104.0}, 1, 1},          // 1 ms before to 4 ms after the onset
        {{98.9}, 0, 1},                 // too early
        {{104.1}, 0, 1},                // too late
        {{202.0, 206.0, 300.0}, 2, 1},  // close events are paired in order
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const EventMatch m = matchEvents(known, c.detected);
        EXPECT_EQ(m.known, 3);
        EXPECT_EQ(m.found, c.found);
        EXPECT_EQ(m.other, c.other);
    }
}

TEST(ExampleRecording, IsReproducible) {
    const ExampleRecording a = makeExampleRecording();
    const ExampleRecording b = makeExampleRecording();
    ASSERT_EQ(a.events.size(), b.events.size());
    EXPECT_GT(a.events.size(), 150u);  // about 3 per second over 60 s
    EXPECT_EQ(syntheticAbfBytes(a.abf), syntheticAbfBytes(b.abf));
    for (size_t i = 1; i < a.events.size(); ++i) {
        EXPECT_GE(a.events[i].onsetMs - a.events[i - 1].onsetMs, 15.0);
    }
}

TEST(ExampleRecording, ReadsEventTimesFromAnEventTable) {
    test::TempDir dir;
    const std::string path = dir.file("T.PRN");
    // Two header lines come before the data. The time is the third tab-separated column, padded or
    // in exponent form, and whatever follows it is ignored: 1.2000e-2 s gives 12 ms.
    test::writeFileBytes(path,
                         "T.PRN\r\n\"Event #\"\t\"Event type\"\t\"times (sec)\"\r\n"
                         "1\t1\t    0.907\t\r\n2\t3\t1.2000e-2\t0.5\r\n");
    const std::vector<double> t = readEventTimesMs(path);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0], 907.0);
    EXPECT_DOUBLE_EQ(t[1], 12.0);
}

}  // namespace
}  // namespace mv

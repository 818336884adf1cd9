// Event shape, injection plan, the patched copy, matching and scoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/event_matching.h"
#include "quality/injection.h"
#include "quality/recording_trace.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

TEST(EventShape, RiseTimeOfTheDifferenceOfExponentials) {
    // Worked value: rise 0.4 ms, decay 4 ms gives a 10-90 % rise of 0.5389 ms (bisection on the
    // normalised shape, checked by hand at the two crossings).
    EXPECT_NEAR(riseTime1090Ms(0.4, 4.0), 0.5389, 5e-4);
    // A slower rise gives a slower 10-90 % time.
    EXPECT_GT(riseTime1090Ms(1.0, 4.0), riseTime1090Ms(0.4, 4.0));
}

TEST(EventShape, FitRecoversTheShapeOfIsolatedEvents) {
    // Clean events every 100 ms: the fit finds the time constants on its grid (steps of 20 %
    // and 17 %) and the onset.
    SyntheticTrace trace;
    trace.sampleCount = 20000 * 5;
    trace.noiseSdPa = 0.2f;
    RecordingAnalysis a;
    for (int k = 1; k < 49; ++k) {
        SyntheticEvent e;
        e.onsetMs = 100.0 * k;
        e.amplitudePa = -20.0f;
        e.riseTauMs = 0.4f;
        e.decayTauMs = 4.0f;
        trace.events.push_back(e);
        a.events.push_back({e.onsetMs + 0.3, -20.0f, 0.5f, '1'});
    }
    const std::vector<float> current = synthesizeTrace(trace);
    const EventShapeFit fit = averageEvent(current, 0.05f, a, -1);
    EXPECT_FALSE(fit.fallback);
    EXPECT_EQ(fit.averaged, 48);
    EXPECT_NEAR(fit.riseTauMs, 0.4f, 0.4f * 0.12f);
    EXPECT_NEAR(fit.decayTauMs, 4.0f, 4.0f * 0.1f);
    EXPECT_NEAR(fit.onsetMs, -0.3f, 0.1f);
    EXPECT_NEAR(fit.peakPa, -20.0f, 0.5f);
    // Fewer than ten: the fallback, named.
    a.events.resize(9);
    const EventShapeFit few = averageEvent(current, 0.05f, a, -1);
    EXPECT_TRUE(few.fallback);
    EXPECT_NE(few.name.find("fallback"), std::string::npos);
}

RecordingAnalysis detectionsEvery(double everyMs, double untilMs) {
    RecordingAnalysis a;
    for (double t = 50.0; t < untilMs; t += everyMs) a.events.push_back({t, -10.0f, 0.5f, '1'});
    return a;
}

TEST(InjectionPlan, SameSeedSamePlanAndEveryRuleKept) {
    const RecordingAnalysis a = detectionsEvery(97.0, 60000.0);
    EventShapeFit shape;
    const InjectionPlan p1 = planInjection(a, 60000.0, shape, 1.0f, 40.0f, 8, 400, 7);
    const InjectionPlan p2 = planInjection(a, 60000.0, shape, 1.0f, 40.0f, 8, 400, 7);
    const InjectionPlan p3 = planInjection(a, 60000.0, shape, 1.0f, 40.0f, 8, 400, 8);
    ASSERT_EQ(p1.events.size(), 400u);
    ASSERT_EQ(p1.binEdgesPa.size(), 9u);
    EXPECT_NEAR(p1.binEdgesPa.front(), 1.0f, 1e-6);
    EXPECT_NEAR(p1.binEdgesPa.back(), 40.0f, 1e-4);
    int perBin[8] = {};
    for (size_t i = 0; i < p1.events.size(); ++i) {
        const InjectedEvent& e = p1.events[i];
        EXPECT_EQ(e.onsetMs, p2.events[i].onsetMs);
        EXPECT_EQ(e.amplitudePa, p2.events[i].amplitudePa);
        ++perBin[e.bin];
        const float m = -e.amplitudePa;  // inward shape by default
        EXPECT_GE(m, p1.binEdgesPa[static_cast<size_t>(e.bin)] * 0.9999f);
        EXPECT_LE(m, p1.binEdgesPa[static_cast<size_t>(e.bin) + 1] * 1.0001f);
        for (const DetectedEvent& d : a.events) ASSERT_GT(std::abs(d.timeMs - e.onsetMs), 4.0);
        if (i > 0) {
            EXPECT_GE(e.onsetMs - p1.events[i - 1].onsetMs, p1.spacingMs);
        }
        EXPECT_GE(e.onsetMs, 100.0);
        EXPECT_LE(e.onsetMs, 59900.0);
    }
    for (int n : perBin) EXPECT_EQ(n, 50);
    EXPECT_NE(p1.events.front().onsetMs, p3.events.front().onsetMs);
}

TEST(InjectionPlan, PatchesHoldTheSumOfTheEvents) {
    EventShapeFit shape;
    shape.riseTauMs = 0.4f;
    shape.decayTauMs = 4.0f;
    InjectionPlan plan;
    plan.events = {{10.0, -5.0f, 0}, {50.0, -7.0f, 0}, {200.0, -3.0f, 0}};
    const std::vector<ChannelPatch> patches = injectedPatches(plan, shape, 8000, 0.05f);
    ASSERT_EQ(patches.size(), 2u);  // the first two overlap (15 decay constants = 60 ms)
    std::vector<float> dense(8000, 0.0f);
    for (const ChannelPatch& p : patches) {
        for (size_t k = 0; k < p.values.size(); ++k) dense[p.first + k] += p.values[k];
    }
    for (size_t i = 0; i < dense.size(); i += 7) {
        double expected = 0.0;
        for (const InjectedEvent& e : plan.events) {
            const double t = static_cast<double>(i) * static_cast<double>(0.05f) - e.onsetMs;
            if (t > 60.0) continue;
            SyntheticEvent s;
            s.onsetMs = e.onsetMs;
            s.amplitudePa = e.amplitudePa;
            s.riseTauMs = 0.4f;
            s.decayTauMs = 4.0f;
            expected += eventValue(s, t);
        }
        ASSERT_NEAR(dense[i], expected, 1e-5) << i;
    }
}

TEST(InjectionPlan, NoRoomGivesFewerEvents) {
    const RecordingAnalysis a = detectionsEvery(5.0, 20000.0);  // every 5 ms: no gap of 8 ms
    EventShapeFit shape;
    const InjectionPlan p = planInjection(a, 20000.0, shape, 1.0f, 40.0f, 8, 400, 1);
    EXPECT_TRUE(p.events.empty());
}

TEST(InjectedCopy, AddsToTheAnalysedChannelOnlyAndLeavesTheSourceAlone) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string source = dir.file("two.abf");
    SyntheticAbf rec = singleChannelRecording(std::vector<float>(1000, 0.0f), 50.0f);
    rec.samplingSeq = {0, 1};
    rec.samples.push_back(std::vector<float>(1000, 3.0f));
    rec.samples[0][10] = 32000 * 0.030517578f;  // near the top of the 16-bit range
    ASSERT_TRUE(writeSyntheticAbf(source, rec));
    const std::string before = test::readFileBytes(source);
    DetectParams p;
    SampleLayout layout;
    float dt = 0.0f;
    std::string error;
    ASSERT_TRUE(readSampleLayout(p, source, layout, dt, error, host)) << error;
    EXPECT_EQ(layout.channels, 2);
    EXPECT_EQ(layout.channelSamples, 1000);
    EXPECT_FLOAT_EQ(dt, 0.05f);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(source, bytes, error)) << error;
    std::vector<float> added(1000, 0.0f);
    added[5] = -1.0f;
    added[10] = 100.0f;  // beyond the range: held at 32767 counts
    addToChannel(bytes, layout, {0, added});
    const std::string copy = dir.file("copy.abf");
    ASSERT_TRUE(writeWholeFile(copy, bytes, error)) << error;
    EXPECT_EQ(test::readFileBytes(source), before);
    RecordingTrace a, b;
    DetectParams two;
    ASSERT_TRUE(readRecordingTrace(two, copy, true, false, b, error, host));
    ASSERT_TRUE(readRecordingTrace(two, source, true, false, a, error, host));
    ASSERT_EQ(a.current.size(), b.current.size());
    // The decoded samples are the frame reader's.
    EXPECT_EQ(decodeChannel(bytes, layout), b.current);
    const float count = layout.adcScale;
    EXPECT_NEAR(b.current[5] - a.current[5], -1.0f, count);
    EXPECT_NEAR(b.current[10], 32767 * count, 1e-3);
    for (size_t i = 0; i < a.current.size(); ++i) {
        if (i == 5 || i == 10) continue;
        ASSERT_EQ(a.current[i], b.current[i]) << i;
    }
}

TEST(Matching, OneToOneInsideTheWindow) {
    struct Case {
        std::vector<double> onsets, detections;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{100.0}, {99.0}, {0}},              // 1 ms before: in
        {{100.0}, {98.9}, {-1}},             // beyond 1 ms before: out
        {{100.0}, {103.0}, {0}},             // 3 ms after: in
        {{100.0}, {103.1}, {-1}},            // beyond: out
        {{100.0, 101.0}, {101.5}, {0, -1}},  // one detection, one event
        {{100.0, 101.0}, {100.5, 101.5}, {0, 1}},
        {{100.0}, {100.2, 100.4}, {0}},  // the second detection is not paired
    };
    for (const Case& c : cases) EXPECT_EQ(matchOnsets(c.onsets, c.detections), c.expected);
    const MatchCounts m = countMatches({100.0, 200.0}, {100.5, 150.0});
    EXPECT_DOUBLE_EQ(m.recall(), 0.5);
    EXPECT_DOUBLE_EQ(m.precision(), 0.5);
    EXPECT_DOUBLE_EQ(m.f1(), 0.5);
}

}  // namespace
}  // namespace mv

// Event shape, injection plan, the patched copy, matching and scoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/event_matching.h"
#include "quality/injection.h"
#include "recording/channel_copy.h"
#include "recording/recording.h"
#include "recording/sample_layout.h"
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

// The samples of the analysed channel as the run reads them.
std::vector<float> channelOf(const Recording& r) {
    std::vector<float> v(static_cast<size_t>(r.sampleCount()));
    std::vector<unsigned char> buffer;
    v.resize(static_cast<size_t>(r.readSamples(0, static_cast<int>(v.size()), v.data(), buffer)));
    return v;
}

struct CopyCase {
    const char* name;
    int samples;    // of the analysed channel; more than one block of the copy when large
    bool real;      // 4-byte reals, else 16-bit counts
};

class InjectedCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(InjectedCopy, AddsToTheAnalysedChannelOnlyAndLeavesTheSourceAlone) {
    const CopyCase c = GetParam();
    test::TempDir dir;
    const std::string source = dir.file("two.abf");
    SyntheticAbf rec = singleChannelRecording(std::vector<float>(c.samples, 0.0f), 50.0f);
    rec.samplingSeq = {0, 1};
    rec.samples.push_back(std::vector<float>(c.samples, 3.0f));
    rec.samples[0][10] = 32000 * 0.030517578f;  // near the top of the 16-bit range
    if (c.real) rec.format = SampleFormat::float32;
    rec.trailingBytes = 37;  // kept as they are
    ASSERT_TRUE(writeSyntheticAbf(source, rec));
    const std::string before = test::readFileBytes(source);
    RecordingOpenError why;
    std::optional<Recording> a = Recording::open(source, why);
    ASSERT_TRUE(a);
    const SampleLayout layout = sampleLayoutOf(*a);
    EXPECT_EQ(layout.channels, 2);
    EXPECT_EQ(layout.channelSamples, c.samples);
    EXPECT_FLOAT_EQ(a->sampleIntervalMs(), 0.05f);
    // Patches in the first block, across the boundary of two blocks, and at the very end.
    const size_t last = static_cast<size_t>(c.samples) - 1;
    std::vector<ChannelPatch> patches;
    patches.push_back({5, {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f}});  // 10: beyond the range
    if (c.samples > 70000) patches.push_back({65530, std::vector<float>(12, 2.0f)});
    patches.push_back({last - 1, {4.0f, 4.0f, 4.0f}});  // one past the end: left out
    const std::string copy = dir.file("copy.abf");
    std::string error;
    ASSERT_TRUE(writePatchedCopy(*a, patches, copy, error)) << error;
    EXPECT_EQ(test::readFileBytes(source), before);
    EXPECT_EQ(test::readFileBytes(copy).size(), before.size());
    std::optional<Recording> b = Recording::open(copy, why);
    ASSERT_TRUE(b);
    const std::vector<float> was = channelOf(*a), now = channelOf(*b);
    ASSERT_EQ(was.size(), now.size());
    std::vector<float> added(was.size(), 0.0f);
    for (const ChannelPatch& p : patches) {
        for (size_t k = 0; k < p.values.size() && p.first + k < added.size(); ++k) {
            added[p.first + k] += p.values[k];
        }
    }
    const float count = c.real ? 0.0f : layout.adcScale;  // the rounding of 16-bit data
    for (size_t i = 0; i < was.size(); ++i) {
        if (i == 10) continue;
        ASSERT_NEAR(now[i] - was[i], added[i], 0.5f * count + 1e-5f) << c.name << " " << i;
        if (added[i] == 0.0f) {
            ASSERT_EQ(now[i], was[i]) << c.name << " " << i;
        }
    }
    EXPECT_NEAR(now[10], c.real ? was[10] + 100.0f : 32767 * layout.adcScale, 1e-3) << c.name;
    // The second channel is untouched: the copy differs from the source only in the first
    // channel's samples that were added to.
    const std::string bytes = test::readFileBytes(copy);
    const int64_t width = c.real ? 4 : 2;
    size_t differing = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == before[i]) continue;
        const int64_t at = static_cast<int64_t>(i) - layout.dataStart;
        ASSERT_GE(at, 0) << c.name;
        ASSERT_LT(at % (2 * width), width) << c.name << " byte " << i;
        ++differing;
    }
    EXPECT_GT(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InjectedCopy,
                         ::testing::Values(CopyCase{"counts", 1000, false},
                                           CopyCase{"reals", 1000, true},
                                           CopyCase{"counts over blocks", 140000, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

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

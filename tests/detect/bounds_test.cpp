// Whatever the parameters, every walk of detection stays inside the analysed stretch
// (-200 .. N + 2047) and a call allocates nothing. The traces are vectors of exactly the
// stretch's length, so the sanitizer build turns any step outside into a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "detect/time_parameters.h"
#include "support/counting_marks.h"
#include "support/detect_harness.h"

namespace {

std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};

}  // namespace

// Global allocation counting for this test binary, active only while gCountAllocations is set.
// Replacing the global operators pairs them with malloc and free, which GCC's heuristic warning
// cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (gCountAllocations.load(std::memory_order_relaxed)) ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace mv {
namespace {

using test::DetectRun;

// Noisy events everywhere, some close together, some at frame ends, on a slow drift.
std::vector<float> denseRecording(int frameSamples, float dt, int frames) {
    SyntheticTrace plan;
    plan.sampleCount = frames * frameSamples + 4096;
    plan.sampleIntervalMs = dt;
    plan.noiseSdPa = 0.5;
    plan.seed = 9;
    const double span = plan.sampleCount * static_cast<double>(dt);
    for (double t = 0.7; t < span; t += 1.7 + std::fmod(t * 7.3, 9.0)) {
        plan.events.push_back(
            {t, static_cast<float>(-30.0 - std::fmod(t * 13.1, 40.0)), 0.3f, 3.0f});
    }
    std::vector<float> rec = synthesizeTrace(plan);
    for (size_t i = 0; i < rec.size(); ++i) rec[i] -= static_cast<float>(0.02 * i * dt);
    return rec;
}

void setAllWindows(DetectParams& p, float ms) {
    for (float* v : {&p.diffWindowMs, &p.triggerDurationMs, &p.peakSearchMs, &p.peakAverageMs,
                     &p.maxEventMs, &p.typeIDeadMs, &p.baselineMs, &p.typeIIIBaselineMs,
                     &p.halfWidthLimitMs, &p.invertWithinMs, &p.postRejectMs, &p.preRejectMs,
                     &p.blankBeforeMs, &p.blankAfterMs, &p.sweepTriggerDelayMs,
                     &p.sweepTriggerDurationMs, &p.ignorePeriodMs, &p.directExcIgnoreMs}) {
        *v = ms;
    }
}

struct BoundsCase {
    const char* name;
    float dt;
    int frameSamples;
    bool clamp;
    void (*set)(DetectParams&);
    // Rewrites the loaded traces of each frame (frame length n) to reach a corner.
    void (*shape)(FrameTraces&, int n) = nullptr;
    int minTriggers = 4;  // processed triggers at least, over the two passes
};

// A confirmed trigger as late as the stretch allows.
void triggerAtTheEnd(FrameTraces& traces, int n) {
    const int last = n + kLookAhead - 1;
    for (int t = last - 3; t <= last; ++t) traces.derivativeAt[t] = -100.0f;
}

// From the lead-in on, the derivative sits between the start level (1 pA/ms) and the re-arm
// level (4 pA/ms), then a trigger at 301: the onset walk finds no sample below the start level
// and, with a 20 ms Type III baseline at 10 us (4,000 samples back), would run past -200.
void slopeFromTheLeadIn(FrameTraces& traces, int) {
    for (int t = -200; t <= 300; ++t) traces.derivativeAt[t] = -3.0f;
    for (int t = 301; t <= 330; ++t) traces.derivativeAt[t] = -50.0f;
}

// The peak at -200, the first position of the peak walk (p = 1 with a differentiation window
// of 200 samples), and the current at -200 already below 75 % of the amplitude: the decay walk
// would interpolate with position -201.
void peakAtTheStretchStart(FrameTraces& traces, int n) {
    for (int t = -200; t < n + kLookAhead; ++t) {
        traces.currentAt[t] = 0.0f;
        traces.derivativeAt[t] = t >= 1 && t <= 40 ? -50.0f : 0.0f;
    }
    traces.currentAt[-199] = -100.0f;
}

void check(const DetectRun& run, const char* name) {
    ASSERT_GE(run.count(), 0) << name;
    ASSERT_LE(run.count(), kMaxStoredEvents) << name;
    for (int i = 1; i <= run.count(); ++i) {
        const test::StoredEvent e = run.row(i);
        EXPECT_TRUE(e.type >= '1' && e.type <= '3') << name << " " << i;
        EXPECT_TRUE(std::isfinite(e.amplitudePa) && std::isfinite(e.baselinePa) &&
                    std::isfinite(e.riseTimeMs) && std::isfinite(e.halfWidthMs) &&
                    std::isfinite(e.width90Ms) && std::isfinite(e.width25Ms) &&
                    std::isfinite(e.chargePaMs))
            << name << " " << i;
    }
}

class Bounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, StaysInsideTheStretch) {
    const BoundsCase& c = GetParam();
    DetectRun run(c.dt, c.frameSamples);
    test::inwardParams(run.params);
    run.geometry.episodicFrames = true;
    c.set(run.params);
    run.clamp = c.clamp;
    if (c.clamp) clampTimeParameters(run.params, run.dt());
    if (!c.clamp) run.readDiffWindowMs = 2.0f;
    // With the sweep display on every processed trigger draws its onset line: the count proves
    // that the walks under test actually ran (the drawing walks run too).
    run.params.sweepDisplay = 'Y';
    run.params.showEvents = 'N';
    test::CountingMarks marks;
    const std::vector<float> rec = denseRecording(c.frameSamples, c.dt, 3);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass starts from carried state
        for (int k = 1; k <= 3; ++k) {
            if (c.shape) {
                test::loadFrame(rec, c.frameSamples, k, c.dt, 2.0f, run.traces);
                c.shape(run.traces, c.frameSamples);
                run.detect(k, &marks);
            } else {
                run.frame(rec, k, &marks);
            }
        }
    }
    check(run, c.name);
    EXPECT_GE(static_cast<int>(marks.onsets.size()), c.minTriggers)
        << c.name << ": triggers processed";
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, Bounds,
    ::testing::Values(
        // 10 us sampling: a 20 ms Type III baseline makes the onset walk 4,000 samples long, the
        // peak search (100 ms) outruns the look-ahead, the differentiation window is at its
        // 200-sample limit, and a start level of 0 never stops the onset walk on the drift.
        BoundsCase{"longWindowsAt10us", 0.01f, 2048, true,
                   [](DetectParams& p) {
                       p.peakSearchMs = 100.0f;
                       p.peakAverageMs = 20.0f;
                       p.typeIIIBaselineMs = 20.0f;
                       p.baselineMs = 20.0f;
                       p.diffWindowMs = 5.0f;
                       p.triggerDurationMs = 0.1f;
                       p.startLevelPct = 0.0f;
                       p.decayCompletePa = 0.01f;
                       p.invertedAmpPct = 1.0f;
                       p.postRejectMs = 2000.0f;
                       p.preRejectMs = 2000.0f;
                       p.invertWithinMs = 200.0f;
                       p.blankBeforeMs = 500.0f;
                       p.blankAfterMs = 500.0f;
                       p.blankThreshold = 1e6f;
                       p.sweepTriggerDelayMs = 20000.0f;
                       p.sweepTriggerDurationMs = 20000.0f;
                   }},
        BoundsCase{"frame64", 0.05f, 64, true, [](DetectParams&) {}},
        BoundsCase{"frame64Windows", 0.05f, 64, true,
                   [](DetectParams& p) {
                       p.peakSearchMs = 100.0f;
                       p.typeIIIBaselineMs = 20.0f;
                       p.postRejectMs = 500.0f;
                       p.invertedAmpPct = 5.0f;
                   }},
        // Windows of 0 samples: empty baselines and an empty peak search.
        BoundsCase{"emptyWindows", 0.05f, 2048, false,
                   [](DetectParams& p) { setAllWindows(p, 0.0f); }},
        BoundsCase{"hugeWindows", 0.05f, 2048, false,
                   [](DetectParams& p) {
                       setAllWindows(p, 1e30f);
                       p.triggerDurationMs = 1.0f;  // events still occur
                       p.halfWidthLimitMs = 0.0f;
                       p.blankThreshold = 1e6f;
                       p.invertedAmpPct = 50.0f;
                   }},
        BoundsCase{"negativeWindows", 0.05f, 2048, false,
                   [](DetectParams& p) {
                       setAllWindows(p, -5.0f);
                       p.invertedAmpPct = 50.0f;
                   }},
        BoundsCase{"diffWindowBeyondTheLeadIn", 0.05f, 2048, false,
                   [](DetectParams& p) { p.diffWindowMs = 1000.0f; }},
        BoundsCase{"triggerAtTheEnd", 0.05f, 2048, true,
                   [](DetectParams& p) {
                       p.peakSearchMs = 100.0f;
                       p.triggerDurationMs = 0.1f;
                   },
                   triggerAtTheEnd},
        BoundsCase{"onsetWalkPastTheLeadIn", 0.01f, 2048, true,
                   [](DetectParams& p) {
                       p.typeIIIBaselineMs = 20.0f;
                       p.triggerDurationMs = 0.1f;
                   },
                   slopeFromTheLeadIn},
        BoundsCase{"peakAtTheStretchStart", 0.05f, 2048, true,
                   [](DetectParams& p) {
                       p.diffWindowMs = 10.0f;  // 200 samples: w = 201
                       p.peakAverageMs = 0.15f;
                   },
                   peakAtTheStretchStart}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Allocation, ACallAllocatesNothing) {
    DetectRun run;
    test::inwardParams(run.params);
    run.geometry.episodicFrames = true;
    run.params.invertedAmpPct = 60.0f;
    run.params.postRejectMs = 2.0f;
    run.params.blankAfterMs = 1.0f;
    run.params.blankThreshold = 10.0f;
    const std::vector<float> rec = denseRecording(2048, 0.05f, 3);
    for (int k = 1; k <= 3; ++k) {
        test::loadFrame(rec, 2048, k, 0.05f, run.params.diffWindowMs, run.traces);
        gAllocations = 0;
        gCountAllocations = true;
        run.detect(k);
        gCountAllocations = false;
        EXPECT_EQ(gAllocations.load(), 0) << k;
    }
    EXPECT_GT(run.count(), 10);
}

}  // namespace
}  // namespace mv

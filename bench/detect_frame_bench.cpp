// detectFrame over a 10-minute recording at 20 kHz with about 10 spontaneous inward events per
// second (20-80 pA, 1 pA of noise), frames of 2048 samples, inward trigger of -5 pA/ms and the
// other parameters at their defaults, sweep display off. Only the detectFrame calls are timed;
// the stretch of each frame is prepared before the clock runs. Reported in recording samples
// per second (frame samples, not stretch samples) on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/event_table.h"
#include "params/detect_params.h"
#include "recording/frame_traces.h"
#include "recording/progress_state.h"
#include "support/trace_builder.h"

namespace {

constexpr float kDt = 0.05f;
constexpr int kFrameSamples = 2048;
constexpr int kMinutes = 10;

const std::vector<float>& recording() {
    static const std::vector<float> rec = [] {
        mv::test::CurrentPlan plan;
        plan.samples = kMinutes * 60 * 20000;
        plan.dtMs = kDt;
        plan.baselinePa = -30.0;
        plan.noiseSdPa = 1.0;
        plan.seed = 2024;
        std::mt19937_64 rng(17);
        std::exponential_distribution<double> gap(10.0 / 1000.0);  // 10 per second, in ms
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double span = plan.samples * static_cast<double>(kDt);
        for (double t = gap(rng); t < span; t += gap(rng)) {
            plan.pscs.push_back(
                {t, -20.0 - 60.0 * unit(rng), 0.3 + 0.5 * unit(rng), 3.0 + 5.0 * unit(rng)});
        }
        return mv::test::buildCurrent(plan);
    }();
    return rec;
}

void BM_DetectFrame(benchmark::State& state) {
    const std::vector<float>& rec = recording();
    const int frames = static_cast<int>(rec.size()) / kFrameSamples;
    mv::DetectParams params;
    params.rec.sampleIntervalMs = kDt;
    params.rec.frameSamples = kFrameSamples;
    params.rec.readSamples = kFrameSamples + mv::kStretchExtra;
    params.diffTrigger = -5.0f;
    params.sweepDisplay = 'N';
    params.typeIDeadMs = kDt;  // as the run driver raises it
    mv::EventTable table;
    mv::FrameTraces traces;
    traces.allocate(params.rec.readSamples);
    mv::NoMarks marks;
    mv::ProgressState progress;
    long events = 0;
    for (auto _ : state) {
        table.allocate();
        params.rec.detectionInitialised = 0;
        double seconds = 0.0;
        for (int k = 1; k <= frames; ++k) {
            mv::test::loadFrame(rec, kFrameSamples, k, kDt, params.diffWindowMs, traces);
            const auto start = std::chrono::steady_clock::now();
            mv::detectFrame(params, table, traces, k, marks, progress);
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
        events = table.count();
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames) * kFrameSamples);
}

BENCHMARK(BM_DetectFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

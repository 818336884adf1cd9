// Event detection over a 10-minute recording at 20 kHz with about 10 spontaneous inward events
// per second (20-80 pA, 0.3-0.8 ms rise, 3-8 ms decay, 2 pA of noise on a slow wander), frames
// of 2048 samples, an inward trigger of -5 pA/ms and the other parameters at their defaults
// (filter 500 Hz, baseline shift on), sweep display off. Reported in recording samples per
// second (frame samples, not stretch samples) on one core:
// - BM_DetectFrame: the detectFrame calls alone, on stretches cut from the samples in memory
//   (unfiltered, so it finds slightly different events);
//   only the calls are timed, in CPU time of the thread (so a busy machine does not count);
// - BM_ReadAndDetect: ReadFrame from the 16-bit file plus detectFrame, as the run driver does,
//   its rate per second of the thread's CPU time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/event_table.h"
#include "params/detect_params.h"
#include "params/review_mode.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "support/trace_builder.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace {

constexpr float kDt = 0.05f;
constexpr int kFrameSamples = 2048;
constexpr int64_t kSamples = 10 * 60 * 20000;

struct Recording {
    mv::test::TempDir dir;
    std::string path;
    std::vector<float> samples;

    Recording() {
        mv::SyntheticTrace plan;
        plan.sampleIntervalMs = kDt;
        plan.sampleCount = kSamples;
        plan.holdingPa = -30.0f;
        plan.noiseSdPa = 2.0f;
        plan.wanderPa = 5.0f;
        plan.seed = 2024;
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (double t : mv::poissonOnsets(10.0, 0.0, kSamples * 0.05, 2.0, 5)) {
            mv::SyntheticEvent e;
            e.onsetMs = t;
            e.amplitudePa = -20.0f - 60.0f * unit(rng);
            e.riseTauMs = 0.3f + 0.5f * unit(rng);
            e.decayTauMs = 3.0f + 5.0f * unit(rng);
            plan.events.push_back(e);
        }
        samples = mv::synthesizeTrace(plan);
        path = dir.file("ten_minutes.abf");
        mv::writeSyntheticAbf(path, mv::singleChannelRecording(samples, 50.0f));
    }
};

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

Recording& recording() {
    static Recording rec;
    return rec;
}

void detectionParams(mv::DetectParams& p) {
    p.frameLength = kFrameSamples;
    p.diffTrigger = -5.0f;
    p.sweepDisplay = 'N';
    p.typeIDeadMs = kDt;  // as the run driver raises it
}

void BM_DetectFrame(benchmark::State& state) {
    mv::test::RecordingHost host;
    const std::vector<float>& rec = recording().samples;
    const int frames = static_cast<int>(rec.size() / kFrameSamples);
    mv::DetectParams params;
    detectionParams(params);
    mv::FrameGeometry geometry;
    geometry.sampleIntervalMs = kDt;
    geometry.frameSamples = kFrameSamples;
    geometry.readSamples = kFrameSamples + mv::kStretchExtra;
    mv::EventTable table;
    mv::FrameTraces traces;
    traces.allocate(geometry.readSamples);
    mv::NoMarks marks;
    mv::ProgressState progress;
    mv::DetectionState detection;
    double total = 0.0;
    mv::LiveSwitches live = mv::liveSwitchesOf(params);
    for (auto _ : state) {
        table.allocate();
        detection = mv::DetectionState{};
        double seconds = 0.0;
        for (int k = 1; k <= frames; ++k) {
            mv::test::loadFrame(rec, kFrameSamples, k, kDt, params.diffWindowMs, traces);
            const double start = threadCpuSeconds();
            mv::detectFrame(params, live, geometry, detection, table, traces, k, marks, progress,
                            host);
            seconds += threadCpuSeconds() - start;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["events"] = table.count();
    state.counters["samples/s"] = static_cast<double>(frames) * kFrameSamples *
                                  static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_DetectFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadAndDetect(benchmark::State& state) {
    mv::test::RecordingHost host;
    Recording& rec = recording();
    mv::DetectParams params;
    detectionParams(params);
    mv::FrameGeometry geometry;
    const std::optional<mv::Recording> opened =
        mv::examineRecording(params, rec.path, host, &geometry);
    if (!opened) {
        state.SkipWithError("cannot open the synthetic recording");
        return;
    }
    mv::EventTable table;
    mv::FrameTraces traces;
    traces.allocate(geometry.readSamples);
    mv::NoMarks marks;
    mv::ProgressState progress;
    mv::DetectionState detection;
    mv::LiveSwitches live = mv::liveSwitchesOf(params);
    for (auto _ : state) {
        table.allocate();
        detection = mv::DetectionState{};
        for (int k = 1; k <= geometry.frameCount; ++k) {
            mv::ReadFrame(*opened, geometry, params, k, traces);
            mv::detectFrame(params, live, geometry, detection, table, traces, k, marks, progress,
                            host);
        }
        benchmark::DoNotOptimize(table.timeMs.data());
    }
    state.counters["events"] = table.count();
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(kSamples) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndDetect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

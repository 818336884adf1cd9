// The cost of the injection check against the plain analysis of the same 10-minute recording
// (20 kHz, 10 events a second, SNR 1 to 10): the run driver's analysis with its result files,
// then validateRecording with its 400 injected events. Both are timed in the same run; the
// counters give the seconds of each and their ratio (wall clock, and processor time), which
// should stay at 3 or below.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>

#include "detect/detect_marks.h"
#include "detect/detection_state.h"
#include "params/detect_params.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "quality/recording_validation.h"
#include "quality/trigger_suggestion.h"
#include "recording/frame_geometry.h"
#include "run/run_context.h"
#include "run/run_file.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the process: the machine may be shared, so the wall-clock ratio can wander.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_ValidateAgainstPlainAnalysis(benchmark::State& state) {
    mv::test::RecordingHost host;
    mv::test::TempDir dir;
    const std::string path = dir.file("ten_minutes.abf");
    mv::test::PscTrainSettings settings;
    settings.seconds = 600.0;
    settings.snrLow = 1.0;
    settings.snrHigh = 10.0;
    mv::writeSyntheticAbf(path, mv::test::makePscTrain(settings).abf);
    mv::DetectParams params;
    params.sweepDisplay = 'N';
    mv::TriggerSuggestion s;
    std::string error;
    if (!mv::suggestTrigger(params, path, s, error, host)) {
        state.SkipWithError(error.c_str());
        return;
    }
    params.diffTrigger = s.proposal.diffTrigger;
    params.startLevelPct = s.proposal.startLevelPct;
    params.triggerDurationMs = s.durationMs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        mv::DetectParams plain = params;
        mv::ProgressState progress;
        mv::PlotContext plot;
        mv::NoMarks marks;
        mv::DetectionState detection;
        mv::examineRecording(plain, path, host);
        mv::RunFile(plain, path, {host, progress, plot, marks}, detection);
        const double plainS = secondsSince(t0);
        const double plainCpu = cpuSeconds() - c0;
        const auto t1 = Clock::now();
        const double c1 = cpuSeconds();
        mv::ValidationResult v;
        const bool ok = mv::validateRecording(params, path, {}, v, error, host);
        const double validateS = secondsSince(t1);
        const double validateCpu = cpuSeconds() - c1;
        if (!ok) state.SkipWithError(error.c_str());
        state.counters["plain_s"] = plainS;
        state.counters["validate_s"] = validateS;
        state.counters["ratio"] = validateS / plainS;
        state.counters["cpu_ratio"] = validateCpu / plainCpu;
    }
}
BENCHMARK(BM_ValidateAgainstPlainAnalysis)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

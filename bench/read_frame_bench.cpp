// ReadFrame over a whole recording: 10 minutes at 20 kHz (12 million samples) with events and
// noise, frames of 2048 samples, filter 500 Hz, derivative over 2 ms, baseline shift on.
// Reported as recording samples per second on one core (each sample is read, filtered and
// differentiated about 2.1 times through the lead-in and look-ahead overlap). The rate is per
// second of CPU time, which on a shared machine is the one-core figure.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace {

struct Recording {
    mv::test::TempDir dir;
    std::string path;
    int64_t samples = 0;

    Recording() {
        mv::SyntheticTrace s;
        s.sampleIntervalMs = 0.05;
        s.sampleCount = 10 * 60 * 20000;
        s.holdingPa = -40.0f;
        s.noiseSdPa = 2.0f;
        s.wanderPa = 5.0f;
        for (double t : mv::poissonOnsets(10.0, 0.0, 600000.0, 2.0, 5)) {
            mv::SyntheticEvent e;
            e.onsetMs = t;
            e.amplitudePa = -30.0f;
            s.events.push_back(e);
        }
        samples = s.sampleCount;
        path = dir.file("ten_minutes.abf");
        mv::writeSyntheticAbf(path, mv::singleChannelRecording(mv::synthesizeTrace(s), 50.0f));
    }
};

void BM_ReadFrameWholeRecording(benchmark::State& state) {
    mv::test::RecordingHost host;
    static Recording recording;
    mv::DetectParams p;
    p.frameLength = 2048;
    p.filterHz = 500.0f;
    p.diffWindowMs = 2.0f;
    mv::FrameGeometry geometry;
    const std::optional<mv::Recording> opened =
        mv::examineRecording(p, recording.path, host, &geometry);
    if (!opened) {
        state.SkipWithError("cannot open the synthetic recording");
        return;
    }
    mv::FrameTraces traces;
    traces.allocate(geometry.readSamples);
    for (auto _ : state) {
        for (int n = 1; n <= geometry.frameCount; ++n) {
            mv::ReadFrame(*opened, geometry, p, n, traces);
            benchmark::DoNotOptimize(traces.derivative.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(recording.samples) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["frames"] = geometry.frameCount;
}
BENCHMARK(BM_ReadFrameWholeRecording)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

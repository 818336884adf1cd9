// ReadFrame over a whole recording: 10 minutes at 20 kHz (12 million samples) with events and
// noise, frames of 2048 samples, filter 500 Hz, derivative over 2 ms, baseline shift on.
// Reported as recording samples per second on one core (each sample is read, filtered and
// differentiated about 2.1 times through the lead-in and look-ahead overlap). The rate is per
// second of CPU time, which on a shared machine is the one-core figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "recording/low_pass_filter.h"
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

// The filter alone on one frame's stretch (2048 + 2248 samples, 500 Hz at 50 us: 43 taps): the
// plain loop, one output after the other, against lowPassFilter, which sums sixteen outputs side
// by side in the same order (the same values to the bit; tests/recording checks that).
std::vector<float> noisyStretch() {
    std::vector<float> x(2048 + 2248);
    uint32_t seed = 12345;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

void plainFilter(float* samples, int count, const mv::GaussianKernel& k, std::vector<float>& y) {
    const int m = k.halfWidth;
    for (int i = 0; i < count; ++i) {
        float acc = 0.0f;
        for (int j = i - m; j <= i + m; ++j) {
            const int d = j < i ? i - j : j - i;
            acc += samples[(j >= 0 && j < count) ? j : i] * k.h[d];
        }
        y[static_cast<std::size_t>(i)] = acc;
    }
    std::copy(y.begin(), y.begin() + count, samples);
}

void BM_FilterPlainLoop(benchmark::State& state) {
    const std::vector<float> input = noisyStretch();
    std::vector<float> x = input, y(input.size());
    const mv::GaussianKernel& k = mv::gaussianKernel(500.0f, 50.0f);
    for (auto _ : state) {
        x = input;
        plainFilter(x.data(), static_cast<int>(x.size()), k, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(input.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterPlainLoop);

void BM_FilterSixteenOutputsAtOnce(benchmark::State& state) {
    const std::vector<float> input = noisyStretch();
    std::vector<float> x = input, scratch;
    for (auto _ : state) {
        x = input;
        mv::lowPassFilter(x.data(), 500.0f, 50.0f, static_cast<int>(x.size()), scratch);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(input.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterSixteenOutputsAtOnce);

}  // namespace

BENCHMARK_MAIN();

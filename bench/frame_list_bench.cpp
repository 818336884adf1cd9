// The run driver asks the frame list for one frame number per frame: a whole run over a file of
// N frames costs N calls. Measured per run for a plain list and for one with an exclusion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "params/detect_params.h"
#include "params/frame_list.h"

namespace {

void runOverList(benchmark::State& state, const char* format) {
    const int frames = static_cast<int>(state.range(0));
    char list[mv::kFrameListSize];
    for (auto _ : state) {
        std::snprintf(list, sizeof list, format, frames);
        int k = 0;
        const int n = mv::ParseFrameList(list, k, 1, frames);
        long sum = 0;
        for (int i = 1; i <= n; ++i) {
            k = i;
            mv::ParseFrameList(list, k, 1, frames);
            sum += k;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_RunPlainList(benchmark::State& state) {
    runOverList(state, "1..%d");
}
void BM_RunListWithExclusion(benchmark::State& state) {
    runOverList(state, "1..%d,X100..200");
}

BENCHMARK(BM_RunPlainList)->Arg(3000)->Arg(35000);
BENCHMARK(BM_RunListWithExclusion)->Arg(3000)->Arg(35000);

}  // namespace

BENCHMARK_MAIN();

// Cost of writing the results of a full event table (63,999 events): the text exports and the
// scan file with the default four blocks per record, from a 16-bit recording of 20 kHz.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "output/export_results.h"
#include "output/scan_file.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace {

// Fills every storable row with made-up values that vary by row number, so both benchmarks export
// the same table on each run.
struct FullTable {
    mv::EventTable table;
    std::vector<int32_t> episode = std::vector<int32_t>(mv::kEventRows, 0);
    std::vector<int32_t> epoch = std::vector<int32_t>(mv::kEventRows, 0);
    mv::DetectParams params;
    mv::FrameGeometry geometry;

    FullTable() {
        table.allocate();
        // Rows start at 1 because slot 0 of `timeMs` holds the event count, set after the loop.
        for (int i = 1; i <= mv::kMaxStoredEvents; ++i) {
            table.timeMs[i] = 50.0f * static_cast<float>(i) + 0.35f;
            table.eventType[i] = static_cast<char>('1' + i % 3);
            table.amplitudePa[i] = -10.0f - static_cast<float>(i % 97) * 0.37f;
            table.riseTimeMs[i] = 0.4f + static_cast<float>(i % 13) * 0.05f;
            table.width25Ms[i] = 1.1f;
            // Every 7th row gets a half-width of -1 and every 5th a charge of -1, so row 35 has
            // both and the exports meet these values mixed with ordinary ones.
            table.halfWidthMs[i] = i % 7 == 0 ? -1.0f : 2.3f;
            table.width90Ms[i] = 7.9f;
            table.chargePaMs[i] = i % 5 == 0 ? -1.0f : -123.4f;
            table.baselinePa[i] = 3.0f;
        }
        table.timeMs[0] = static_cast<float>(mv::kMaxStoredEvents);
        geometry.sampleIntervalMs = 0.05f;
        geometry.frameDurationMs = 1000.0f;
        // 3200 frames of 1000 ms cover 3,200,000 ms; the last event, near 3,199,950 ms, still
        // falls inside the last frame.
        geometry.frameCount = 3200;
    }
};

void BM_TextExports(benchmark::State& state) {
    mv::test::TempDir dir;
    mv::test::RecordingHost host;
    FullTable f;
    // The episode and raster options are switched on before timing starts, so each iteration
    // includes their output.
    f.geometry.episodicFrames = true;
    f.params.episodeSummary = 'Y';
    f.params.rasterFile = 'Y';
    f.params.rasterWithEpisodes = 'Y';
    mv::ProgressState progress;
    for (auto _ : state) {
        mv::exportResults("", dir.file("cell.abf"), f.table, f.episode, f.epoch, f.params,
                          f.geometry, progress, host);
    }
}
BENCHMARK(BM_TextExports)->Unit(benchmark::kMillisecond);

void BM_ScanFile(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the recording opened from its file.
    mv::test::TempDir dir;
    mv::test::RecordingHost host;
    FullTable f;
    f.params.exportBlocks = 4;
    // 3200 s at 20 kHz of 16-bit samples.
    const std::string data = dir.file("cell.abf");
    {
        // The header of a one-sample recording announcing 64 million samples, then those.
        std::string bytes = mv::syntheticAbfBytes(mv::singleChannelRecording({0.0f}, 50.0f));
        // Cuts the bytes back to the header alone, dropping the single sample.
        bytes.resize(mv::kAbfLongHeader);
        const int32_t samples = 64000000;
        // Offset 10 is not aligned for an `int32_t`, so the count is copied bytewise.
        std::memcpy(bytes.data() + 10, &samples, sizeof samples);  // lActualAcqLength
        // Two bytes per sample make 128 MB, and 64,000,000 samples at 20 kHz last 3200 s, enough
        // to reach the table's last event. The enclosing block releases this buffer before the
        // timed loop.
        bytes.resize(bytes.size() + 2 * 64000000ull, '\x01');
        mv::test::writeFileBytes(data, bytes);
    }
    mv::RecordingOpenError error;
    const std::optional<mv::Recording> recording = mv::Recording::open(data, error);
    if (!recording) {
        // `SkipWithError` does not leave the function, so the return keeps the empty optional from
        // being dereferenced below.
        state.SkipWithError("cannot open the recording");
        return;
    }
    mv::ProgressState progress;
    for (auto _ : state) {
        mv::exportScanFile(f.params, f.table, f.table.count(), *recording, progress, host);
    }
}
BENCHMARK(BM_ScanFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

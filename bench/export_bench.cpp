// Cost of writing the results of a full event table (63,999 events): the text exports and the
// scan file with the default four blocks per record, from a 16-bit recording of 20 kHz.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "output/export_results.h"
#include "output/scan_file.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

struct FullTable {
    mv::EventTable table;
    std::vector<int32_t> episode = std::vector<int32_t>(mv::kEventRows, 0);
    std::vector<int32_t> epoch = std::vector<int32_t>(mv::kEventRows, 0);
    mv::DetectParams params;

    FullTable() {
        table.allocate();
        for (int i = 1; i <= mv::kMaxStoredEvents; ++i) {
            table.timeMs[i] = 50.0f * static_cast<float>(i) + 0.35f;
            table.eventType[i] = static_cast<char>('1' + i % 3);
            table.amplitudePa[i] = -10.0f - static_cast<float>(i % 97) * 0.37f;
            table.riseTimeMs[i] = 0.4f + static_cast<float>(i % 13) * 0.05f;
            table.width25Ms[i] = 1.1f;
            table.halfWidthMs[i] = i % 7 == 0 ? -1.0f : 2.3f;
            table.width90Ms[i] = 7.9f;
            table.chargePaMs[i] = i % 5 == 0 ? -1.0f : -123.4f;
            table.baselinePa[i] = 3.0f;
        }
        table.timeMs[0] = static_cast<float>(mv::kMaxStoredEvents);
        params.rec.sampleIntervalMs = 0.05f;
        params.rec.frameDurationMs = 1000.0f;
        params.lastFrame = 3200;
    }
};

void BM_TextExports(benchmark::State& state) {
    mv::test::TempDir dir;
    mv::test::RecordingHost host;
    FullTable f;
    f.params.episodicFrames = 1;
    f.params.episodeSummary = 'Y';
    f.params.rasterFile = 'Y';
    f.params.rasterWithEpisodes = 'Y';
    mv::ProgressState progress;
    for (auto _ : state) {
        mv::exportResults("", dir.file("cell.abf"), f.table, f.episode, f.epoch, f.params, progress,
                          host);
    }
}
BENCHMARK(BM_TextExports)->Unit(benchmark::kMillisecond);

void BM_ScanFile(benchmark::State& state) {
    mv::test::TempDir dir;
    mv::test::RecordingHost host;
    FullTable f;
    f.params.exportBlocks = 4;
    // 3200 s at 20 kHz of 16-bit samples.
    const std::string data = dir.file("cell.abf");
    {
        std::string bytes(2048, '\0');
        bytes.resize(2048 + 2 * 64000000ull, '\x01');
        mv::test::writeFileBytes(data, bytes);
    }
    mv::ScanSource source;
    source.path = data;
    source.dataStart = 2048;
    source.dataEnd = 2048 + 2 * 64000000ll;
    mv::ScanRecordingValues recording;
    recording.unitText = "pA";
    mv::ProgressState progress;
    for (auto _ : state) {
        mv::exportScanFile(f.params, f.table, f.table.count(), source, recording, progress, host);
    }
}
BENCHMARK(BM_ScanFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

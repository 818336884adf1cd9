// A batch of many recordings, run three ways in the same process, alternately: one thread; two
// threads without opening the next recording ahead; two threads with it (the default). Prints
// the wall-clock and processor seconds per file of each (median over the rounds) and the load
// average before each round (the machine may be shared).
//
// Usage: prefetch_bench [FILES [MINUTES [ROUNDS]]]   (defaults: 100 files of 10 minutes, 3 rounds)
// The recordings are hard links to one written file (20 kHz, outward events of +30 pA at 5 per
// second, the recording of bench/batch_bench.sh), so they are read from the page cache.
// Parameters: the defaults (trigger +1 pA/ms), sweep display off, every export on.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/c_number.h"
#include "detect/detect_marks.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"
#include "run/batch_worker.h"
#include "support/example_recordings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double loadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Way {
    const char* name;
    int threads;
    bool prefetch;
    std::vector<double> wall, cpu, load;
};

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 100;
    const double minutes = argc > 2 ? mv::readDouble(argv[2]) : 10.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (files < 1 || !(minutes > 0.0) || rounds < 1) {
        std::fprintf(stderr, "usage: %s [FILES [MINUTES [ROUNDS]]]\n", argv[0]);
        return 2;
    }
    mv::test::TempDir dir;
    const std::string first = dir.file("cell000.abf");
    if (!mv::test::writeExample(first, mv::test::longExample(minutes))) {
        std::fprintf(stderr, "cannot write %s\n", first.c_str());
        return 1;
    }
    mv::BatchSelection selection;
    selection.files.push_back(first);
    for (int i = 1; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cell%03d.abf", i);
        fs::create_hard_link(first, dir.path / name);
        selection.files.push_back(dir.file(name));
    }
    selection.outputDirectory = dir.file("results");
    fs::create_directories(selection.outputDirectory);

    mv::DetectParams params;
    params.sweepDisplay = 'N';
    params.exportScan = params.exportAscii = params.exportSummary = 'Y';
    params.episodeSummary = params.rasterFile = params.rasterWithEpisodes = 'Y';

    Way ways[] = {{"1 thread", 1, false, {}, {}, {}},
                  {"2 threads, no prefetch", 2, false, {}, {}, {}},
                  {"2 threads, prefetch", 2, true, {}, {}, {}}};
    mv::StderrHost host;
    int events = -1;
    for (int round = 0; round < rounds; ++round) {
        for (Way& way : ways) {
            mv::ProgressState progress;
            mv::PlotContext plot;
            mv::NoMarks marks;
            const mv::RunContext context{host, progress, plot, marks};
            mv::DetectParams worker = params;
            selection.threads = way.threads;
            selection.prefetch = way.prefetch;
            way.load.push_back(loadAverage());
            const double cpu0 = cpuSeconds();
            const auto t0 = Clock::now();
            mv::BatchOutcome outcome;
            mv::runBatch(selection, worker, context, &outcome);
            way.wall.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / files);
            way.cpu.push_back((cpuSeconds() - cpu0) / files);
            int total = 0;
            for (const mv::FileOutcome& f : outcome.files) total += f.report.events;
            if (outcome.failed != 0 || (events >= 0 && total != events)) {
                std::fprintf(stderr, "%s: %d failed, %d events (expected %d)\n", way.name,
                             outcome.failed, total, events);
                return 1;
            }
            events = total;
        }
    }
    std::printf("%d recordings of %g minutes, %d rounds, %d events per batch\n", files, minutes,
                rounds, events);
    std::printf("%-24s %14s %14s %10s\n", "", "wall/file (s)", "cpu/file (s)", "load");
    for (const Way& way : ways) {
        std::printf("%-24s %14.4f %14.4f %10.2f\n", way.name, median(way.wall), median(way.cpu),
                    median(way.load));
    }
    return 0;
}

// The review of a long recording: opening it (results read back, min/max pyramid built) and
// drawing its detail view while zooming and panning, at 1200 x 700 on the offscreen platform.
// Goals: a 60-minute 20 kHz recording (72 M samples) with about 36 000 events opens in under
// 1 s with memory under twice its data section; the detail view draws at least 60 frames per
// second at any zoom. Also the Plots tab computed and drawn again after a decision.
//
// The recording (MORVELAN_BENCH_MINUTES, default 60) is written and analysed once, by the run,
// into a temporary folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/gui/review_window.h"
#include "base/c_number.h"
#include "platform/qt/raster_canvas.h"
#include "recording/frame_geometry.h"
#include "run/run_file.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
    }
    return 0;
}

struct Analysed {
    mv::test::TempDir dir;
    std::string abf = dir.file("long.abf");
    double dataMb = 0.0;
    int events = 0;
    Analysed() {
        const char* env = std::getenv("MORVELAN_BENCH_MINUTES");
        const double minutes = env ? mv::readDouble(env) : 60.0;
        {
            mv::SyntheticTrace t;
            t.sampleIntervalMs = 0.05;
            t.sampleCount = static_cast<int64_t>(minutes * 60000.0 / t.sampleIntervalMs);
            t.holdingPa = -40.0f;
            t.noiseSdPa = 1.5f;
            for (double onset : mv::poissonOnsets(10.0, 5.0, minutes * 60000.0 - 50.0, 8.0, 3)) {
                mv::SyntheticEvent e;
                e.onsetMs = onset;
                e.amplitudePa = -30.0f;
                e.riseTauMs = 0.4f;
                e.decayTauMs = 4.0f;
                t.events.push_back(e);
            }
            mv::writeSyntheticAbf(abf, mv::singleChannelRecording(mv::synthesizeTrace(t), 50.0f));
            dataMb = static_cast<double>(t.sampleCount) * 2 / 1e6;
        }
        mv::test::RunHarness run;
        run.set("Enable Sweep Display=0");
        run.set("Diff. trigger ([+-]pa/ms)=-4");
        mv::test::RecordingHost host;
        mv::examineRecording(run.params, abf, host);
        mv::RunReport report;
        mv::RunFile(run.params, abf, run.context(host), run.detection, &report);
        events = report.events;
    }
};

Analysed& analysed() {
    static Analysed a;
    return a;
}

void BM_OpenReview(benchmark::State& state) {
    Analysed& a = analysed();
    const mv::DetectParams inEffect;
    double grownMb = 0.0;
    for (auto _ : state) {
        const long before = residentKb();
        mv::ReviewProblem problem;
        auto session = mv::openReview(a.abf, "", inEffect, problem);
        if (!session) {
            state.SkipWithError(problem.text().c_str());
            return;
        }
        mv::EnvelopePyramid pyramid = mv::buildEnvelope(session->replay->recording());
        grownMb = (residentKb() - before) / 1024.0;
        benchmark::DoNotOptimize(pyramid.levels.data());
    }
    state.counters["events"] = a.events;
    state.counters["data_MB"] = a.dataMb;
    state.counters["grown_MB"] = grownMb;
}
BENCHMARK(BM_OpenReview)->Unit(benchmark::kMillisecond)->Iterations(3);

// The review window of the analysed recording; none (the benchmark skipped) when it fails.
mv::ReviewWindow* reviewWindow(benchmark::State& state) {
    mv::ReviewProblem problem;
    mv::ReviewWindow* window =
        mv::ReviewWindow::open(analysed().abf, "", mv::DetectParams{}, problem);
    if (!window) state.SkipWithError(problem.text().c_str());
    return window;
}

// Frames of the detail view drawn per second at a span (ms), panning by a tenth each frame.
void BM_DetailFrames(benchmark::State& state) {
    mv::ReviewWindow* window = reviewWindow(state);
    if (!window) return;
    window->resize(1200, 900);
    state.counters["width"] = 0;
    window->show();
    QApplication::processEvents();
    mv::DetailView& detail = window->detail();
    const double span = static_cast<double>(state.range(0)) / 0.05;
    double first = 60000.0 / 0.05;
    detail.setRange(first, span);
    // The view's own drawing, into an image of its size (the platform's copy to the screen
    // aside, which the offscreen platform does not do as a display would).
    QImage image(detail.size(), QImage::Format_ARGB32_Premultiplied);
    detail.render(&image);
    int frames = 0;
    for (auto _ : state) {
        first += span / 10;
        if (frames % 20 == 10) detail.zoomAtCentre(frames % 40 == 10 ? 0.8 : 1.25);
        detail.setRange(first, detail.span());
        detail.render(&image);
        ++frames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["width"] = detail.width();
    state.counters["height"] = detail.height();
    window->session().model.markSaved();
    window->close();
}
BENCHMARK(BM_DetailFrames)
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(600000)
    ->Arg(3600000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Plots tab computed and drawn again after one decision: the kept and added events taken,
// the distributions, the average event (its stretches read from the file) and its fit, and the
// sheet drawn at the tab's size.
void BM_PlotsAfterDecision(benchmark::State& state) {
    mv::ReviewWindow* window = reviewWindow(state);
    if (!window) return;
    window->resize(1200, 900);
    window->show();
    window->tabs().setCurrentWidget(&window->plots());
    QApplication::processEvents();
    mv::ReviewModel& model = window->session().model;
    int i = 0;
    for (auto _ : state) {
        model.toggle(i++ % model.size(), "2026-01-01T00:00:00Z");
        window->plots().eventsChanged();
        benchmark::DoNotOptimize(window->plots().data().events);
    }
    state.counters["events"] = window->plots().shownData().events;
    state.counters["width"] = window->plots().sheetView().width();
    state.counters["height"] = window->plots().sheetView().height();
    model.markSaved();
    window->close();
}
BENCHMARK(BM_PlotsAfterDecision)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The first addition (Ctrl+click) in the review window: 0 at once after the window opened (it
// waits for what is left of the detection pass the window started), 1 once that pass has ended
// while the user looked (the wait not timed). Beside it, what the first addition cost when the
// pass ran only then: the whole pass on the window thread.
void BM_FirstAdd(benchmark::State& state) {
    const bool afterPass = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        mv::ReviewWindow* window = reviewWindow(state);
        if (!window) return;
        const mv::DetectionReplay& replay = *window->session().replay;
        if (afterPass) {
            while (!replay.passDone()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        state.ResumeTiming();
        window->addAt(static_cast<int64_t>(1800000.0 / 0.05));
        state.PauseTiming();
        window->session().model.markSaved();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PassOnTheWindowThread(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        mv::ReviewProblem problem;
        auto session = mv::openReview(analysed().abf, "", mv::DetectParams{}, problem);
        if (!session) {
            state.SkipWithError(problem.text().c_str());
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(session->replay->detected().count());
    }
}
BENCHMARK(BM_PassOnTheWindowThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The sheet only drawn again (a resize of the tab), at the tab's size in the bench above.
void BM_PlotsDrawOnly(benchmark::State& state) {
    mv::ReviewWindow* window = reviewWindow(state);
    if (!window) return;
    const mv::SummaryData data = window->plots().data();
    mv::RasterCanvas canvas(1158, 744);
    for (auto _ : state) mv::drawSummarySheetOn(canvas, data, 1158, 744);
    window->close();
}
BENCHMARK(BM_PlotsDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

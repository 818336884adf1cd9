// Frames per second of the desktop program's live display at 1200 x 800: the worker draws a
// 2048-sample frame with four events (axes, both panels, marks and labels, each label presented
// at once) into the window's canvas and presents it, and the window paints the presented image.
// Goal: at least 100 frames per second, so that the display never holds up a run.
//
// Sequential: draw, present and paint one after another on one thread (what a frame costs in
// all). Threaded: the worker draws on its own thread while the window thread paints whenever
// asked, as in the program; reports frames drawn per second and paints per second (repaint
// requests that arrive before the last is served are merged); its CPU time is both threads'.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <thread>

#include "app/gui/live_view.h"
#include "busy_frame.h"
#include "detect/detect_frame.h"
#include "detect/detection_state.h"
#include "detect/event_table.h"
#include "params/review_mode.h"
#include "platform/progress_state.h"
#include "plot/frame_display.h"
#include "plot/live_marks.h"
#include "plot/plot_context.h"
#include "support/test_host.h"

namespace {

constexpr int kWidth = 1200, kHeight = 800;

struct Setup {
    Setup() {
        mv::bench::setUpBusyFrame(frame, params);
        table.allocate();
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
        mv::layoutPlot(plot);
        mv::attachCanvas(plot, &view.canvas());
    }
    ~Setup() { mv::attachCanvas(plot, nullptr); }
    // One frame as the run driver does it with the sweep display on.
    void drawFrame() {
        mv::drawFrame(plot, params, frame.geometry, frame.traces, frame.timeAxis, frame.unitLabels,
                      1);
        table.timeMs[0] = 0.0f;  // the table never fills up
        mv::LiveSwitches live = mv::liveSwitchesOf(params);
        mv::detectFrame(params, live, frame.geometry, detection, table, frame.traces, 1, marks,
                        progress, host);
        plot.canvas->present();
    }
    mv::test::SyntheticFrame frame;
    mv::DetectParams params;
    mv::test::RecordingHost host;
    mv::PlotContext plot;
    mv::DetectionState detection;
    mv::EventTable table;
    mv::ProgressState progress;
    mv::WindowQueue queue;
    mv::LiveView view{plot, queue};
    mv::LiveMarks marks{plot, params};
};

void BM_LiveDisplaySequential(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.drawFrame();
        s.view.repaint();
    }
    state.SetItemsProcessed(state.iterations());  // items/s = frames per second
    state.counters["events"] = static_cast<double>(s.table.count());
}
BENCHMARK(BM_LiveDisplaySequential)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiveDisplayThreaded(benchmark::State& state) {
    constexpr int kFrames = 100;
    Setup s;
    int64_t frames = 0;
    const int paintsBefore = s.view.paints();
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < kFrames; ++i) s.drawFrame();
            done.store(true);
        });
        while (!done.load()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
        QApplication::processEvents();  // the last frame's paint
        frames += kFrames;
    }
    state.SetItemsProcessed(frames);
    state.counters["paints/s"] = benchmark::Counter(
        static_cast<double>(s.view.paints() - paintsBefore), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LiveDisplayThreaded)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// Frames per second of the live display into the Qt raster canvas at 1200 x 800: a 2048-sample
// frame at 10 kHz with four events, both panels with axes, zero lines and calibration bars, and
// the copy that makes each frame visible to the GUI. The live display must not hold up a run:
// the goal is at least 100 frames per second for the frame with its event marks and labels.
//
// DrawFrameRaster: drawFrame alone. FrameWithMarksRaster: what the run driver does per frame
// with the sweep display on: drawFrame, detectFrame drawing its marks and labels (each label
// presented at once), and the present of the finished frame. DetectFrameOnly: the same detection
// without any drawing, to tell detection's share from drawing's. NoCanvas: drawFrame and
// detectFrame with the marks attached but no canvas, what a run without pictures would pay.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "busy_frame.h"
#include "detect/detect_frame.h"
#include "detect/detect_marks.h"
#include "detect/event_table.h"
#include "params/review_mode.h"
#include "platform/progress_state.h"
#include "platform/qt/raster_canvas.h"
#include "plot/frame_display.h"
#include "plot/live_marks.h"
#include "plot/plot_context.h"
#include "support/test_host.h"

namespace {

struct Setup {
    Setup() {
        mv::bench::setUpBusyFrame(frame, params);
        table.allocate();
        mv::setClientSize(plot, 1200, 800);
        mv::layoutPlot(plot);
    }
    void draw() {
        mv::drawFrame(plot, params, frame.geometry, frame.traces, frame.timeAxis, frame.unitLabels,
                      1);
    }
    void detect(mv::DetectMarks& marks) {
        table.timeMs[0] = 0.0f;  // the table never fills up
        mv::LiveSwitches live = mv::liveSwitchesOf(params);
        mv::detectFrame(params, live, frame.geometry, detection, table, frame.traces, 1, marks,
                        progress, host);
    }
    void finish() {
        if (plot.canvas) plot.canvas->present();
    }
    mv::test::SyntheticFrame frame;
    mv::DetectParams params;
    mv::PlotContext plot;
    mv::EventTable table;
    mv::ProgressState progress;
    mv::test::RecordingHost host;
    mv::DetectionState detection;
};

void BM_DrawFrameRaster(benchmark::State& state) {
    Setup s;
    mv::RasterCanvas canvas(1200, 800);
    mv::attachCanvas(s.plot, &canvas);
    for (auto _ : state) s.draw();
    state.SetItemsProcessed(state.iterations());  // items/s = frames per second
}
BENCHMARK(BM_DrawFrameRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithMarksRaster(benchmark::State& state) {
    Setup s;
    mv::RasterCanvas canvas(1200, 800);
    mv::attachCanvas(s.plot, &canvas);
    mv::LiveMarks marks(s.plot, s.params);
    for (auto _ : state) {
        s.draw();
        s.detect(marks);
        s.finish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["events"] = static_cast<double>(s.table.count());
}
BENCHMARK(BM_FrameWithMarksRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectFrameOnly(benchmark::State& state) {
    Setup s;
    s.params.sweepDisplay = 'N';
    mv::NoMarks marks;
    for (auto _ : state) s.detect(marks);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetectFrameOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMarksNoCanvas(benchmark::State& state) {
    Setup s;
    mv::LiveMarks marks(s.plot, s.params);
    for (auto _ : state) {
        s.draw();
        s.detect(marks);
        s.finish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithMarksNoCanvas)->Unit(benchmark::kMicrosecond);

}  // namespace

// The canvas's fonts need a QGuiApplication (offscreen unless QT_QPA_PLATFORM says otherwise).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

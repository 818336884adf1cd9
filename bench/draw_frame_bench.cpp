// Frames per second of drawFrame into the Qt raster canvas at 1200 x 800: a 2048-sample frame
// at 10 kHz with four events, both panels with axes, zero lines and calibration bars, and the copy
// that makes each frame visible to the GUI. The live display must not hold up a run: the goal is
// at least 100 frames per second. The same call without a canvas shows what a run without
// pictures pays.
#include <benchmark/benchmark.h>

#include "platform/qt/raster_canvas.h"
#include "plot/frame_display.h"
#include "plot/plot_context.h"
#include "support/synthetic_frame.h"

namespace {

struct Setup {
    Setup() {
        const mv::test::SyntheticEvent events[] = {
            {20.0f, -25.0f}, {70.0f, -60.0f}, {120.0f, -35.0f}, {175.0f, -45.0f}};
        frame = mv::test::makeSyntheticFrame(2048, 0.1f, events);
        mv::test::useSyntheticFrame(params, frame, 0.1f);
        params.showAxes = 'Y';
        params.sweepDisplay = 'Y';
        params.zeroLines = 'Y';
        params.calPosition = 4;
        mv::setClientSize(plot, 1200, 800);
        mv::layoutPlot(plot);
    }
    void draw() { mv::drawFrame(plot, params, frame.traces, frame.timeAxis, frame.unitLabels, 1); }
    mv::test::SyntheticFrame frame;
    mv::DetectParams params;
    mv::PlotContext plot;
};

void BM_DrawFrameRaster(benchmark::State& state) {
    Setup s;
    mv::RasterCanvas canvas(1200, 800);
    mv::attachCanvas(s.plot, &canvas);
    for (auto _ : state) s.draw();
    state.SetItemsProcessed(state.iterations());  // items/s = frames per second
}
BENCHMARK(BM_DrawFrameRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawFrameNoCanvas(benchmark::State& state) {
    Setup s;
    for (auto _ : state) s.draw();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawFrameNoCanvas)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

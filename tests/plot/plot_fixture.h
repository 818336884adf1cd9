// A plot context drawing into a recording canvas of 1200 x 800 pixels with 8 x 16 characters.
#pragma once

#include "plot/plot_context.h"
#include "support/recording_canvas.h"

namespace mv::test {

struct RecordedPlot {
    RecordedPlot() {
        canvas.charWidth = 8;
        canvas.charHeight = 16;
        attachCanvas(plot, &canvas);
        setClientSize(plot, 1200, 800);
        layoutPlot(plot);
    }
    PlotContext plot;
    RecordingCanvas canvas;
};

}  // namespace mv::test

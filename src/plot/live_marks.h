// The live marks of detection drawn over the frame that drawFrame has just drawn: trigger level,
// blanked triggers, running baseline, each event's baseline, inverted-event marks, widths, peak
// window, peak-to-baseline and onset lines, trigger mark and label; and the event-by-event review.
//
// Horizontal positions come from the context's time mapping (x = t * scaleX + offsetX, frame
// position u at time u x the sample interval drawFrame kept in the context); vertical positions
// from the panel scales and offsets drawFrame stored in the context (panel 0 the current,
// panel 1 the derivative). Marks of the
// derivative panel that map through the context (circles, the blanking line) switch the vertical
// mapping to panel 1 and restore it. Pen, colour, alignment and font size stay as the last mark
// set them: the trigger level and running baseline lines use the pen drawFrame or the blanking
// marks left, and the "PreInvThrReject" text the alignment and size of the previous label.
//
// The label shows the last stored event; before the first event of a file is stored there is
// nothing to show and no label is written. Every hook costs a few primitives and allocates
// nothing; a label also makes the canvas present what is drawn (one image copy on the raster
// canvas). Worker thread only.
#pragma once

#include <functional>
#include <utility>

#include "detect/detect_marks.h"
#include "params/detect_params.h"
#include "platform/progress_state.h"
#include "plot/plot_context.h"

namespace mv {

// The label text of `m` ("<#3:Type1,0.012s,-50pA,0.4rs,4.1wd,12.0w90" or "#...w90>") into `out`
// (always terminated); the empty string for row 0 (nothing stored yet). Returns the length.
int formatEventLabel(const LabelMark& m, char* out, int size);

// The wait of the event-by-event review (the run's step control with step mode 1, which also
// redraws the progress display when a review mode changed).
using ReviewWait = std::function<void(LiveSwitches& live, ProgressState& progress)>;

struct LiveMarks final : DetectMarks {
    // Draws through `plot` (with the mappings of the frame drawn last) and the display settings of
    // `params`, which must outlive the marks (the run's parameter record). `wait`, when given, is
    // the review's wait after each event.
    LiveMarks(PlotContext& plot, const DetectParams& params, ReviewWait wait = {})
        : plot_(plot), params_(params), wait_(std::move(wait)) {}

    void triggerLevel(float diffTrigger) override;
    void blankedTrigger(const BlankedTriggerMark& m) override;
    void runningBaseline(float levelPa) override;
    void eventBaseline(const EventBaselineMark& m) override;
    void invertedEvent(const InvertedMark& m) override;
    void eventShape(const EventShapeMark& m) override;
    void onsetLine(int onset) override;
    void triggerMark(int trigger, float durationMs) override;
    void label(const LabelMark& m) override;
    // While "Individual events" and the sweep display are on: the review's wait. Before a wait the
    // canvas presents the event's marks.
    void reviewStep(LiveSwitches& live, ProgressState& progress) override;

  private:
    float timeOf(double position) const;  // ms of a frame position
    float xOf(double position) const;     // device x of a frame position
    float xOfOnset(int onset) const;      // time 0 for an onset in the lead-in
    float yCurrent(float v) const;
    float yDerivative(float v) const;
    float plotTop() const;
    float plotBottom() const;

    PlotContext& plot_;
    const DetectParams& params_;
    ReviewWait wait_;
};

}  // namespace mv

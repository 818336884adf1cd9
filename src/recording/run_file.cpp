/*
 * Takes one recording from opening to result files. RunFile opens it, sizes the buffers from the
 * geometry then found in p.rec, and passes them to detectionPass, which reads, draws and detects
 * frame by frame into one EventTable; the export then writes that table. Cancelling travels
 * through ProgressState: lastButton and interrupted are polled around each frame, and a cancelled
 * loop skips the export. OpenRecording must come before whatever uses readSamples or the scale,
 * and CloseRecording follows the last frame read.
 */
#include "recording/run_file.h"

#include <cstdio>
#include <vector>

#include "detect/detect_frame.h"
#include "detect/event_table.h"
#include "output/export_results.h"
#include "output/scan_file.h"
#include "platform/host.h"
#include "plot/frame_display.h"
#include "recording/abf_header.h"
#include "recording/autoscale.h"
#include "recording/frame_list.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "recording/recording_geometry.h"
#include "recording/step_control.h"
#include "recording/time_axis.h"
#include "recording/time_parameters.h"
#include "recording/unit_labels.h"

namespace mv {

namespace {

// The button is cleared when a pass starts, but interrupted is only read here, so an interrupt
// outlasts those clears.
bool cancelRequested(const ProgressState& progress) {
    return progress.lastButton.load() == kButtonCancel || progress.interrupted.load();
}

// Carries the path and byte range instead of the open file, because RunFile calls it after
// CloseRecording.
ScanSource scanSourceOf(const AbfHeader& h, const DetectParams& p, const std::string& path) {
    ScanSource s;
    s.path = path;
    s.dataStart = abfDataStart(h);
    s.dataEnd = h.dataSectionEnd;
    // A count of zero or less becomes one channel, which keeps channelIndex 0 inside the count.
    s.channelCount = h.nADCNumChannels > 0 ? h.nADCNumChannels : 1;
    s.channelIndex = 0;  // the first sampled channel is the analysed one
    s.realSamples = h.nDataFormat != 0;
    s.adcScale = p.rec.adcScale;
    s.adcShift = p.rec.adcShift;
    return s;
}

// The frame loop. Returns true when it ran to the end, false when cancelled.
bool detectionPass(DetectParams& p, const AbfHeader& h, const std::vector<int>& frames,
                   FrameTraces& traces, const std::vector<double>& timeAxis,
                   const UnitLabels& labels, EventTable& table, ProgressState& progress,
                   PlotContext& plot, DetectMarks& marks, RunReport& report,
                   const std::string& path, const FrameShown& frameShown) {
    // Below every percent the loop can compute, so the first frame draws its status even at 0.
    int lastPercent = -1;
    progress.phaseText = "Detecting";
    progress.statusText.clear();
    progress.stepping.store(1);
    host().layoutControlButtons(progress);
    if (!progress.interrupted.load()) progress.lastButton.store(0);
    progress.percent = 0;
    DrawProgress(progress);
    // Trace mode wins when both are on; p is the caller's, so the change outlasts this pass.
    if (p.showTraces == 'Y') p.showEvents = 'N';

    const int n = static_cast<int>(frames.size());
    bool completed = true;
    for (int i = 0; i < n; ++i) {
        // Tested before the read, so a cancel already pending ends the loop without counting
        // another frame.
        if (cancelRequested(progress)) {
            completed = false;
            break;
        }
        const int frame = frames[static_cast<size_t>(i)];
        ReadFrame(h, p, frame, traces);
        // Copied before drawing, so a later change of sweepDisplay cannot split the handling of
        // this frame.
        const bool shown = p.sweepDisplay == 'Y';
        drawFrame(plot, p, traces, timeAxis, labels, 1);
        detectFrame(p, table, traces, frame, marks, progress);
        if (shown) {
            // The frame with its marks is finished: show it (drawFrame showed it bare).
            if (plot.canvas) plot.canvas->present();
            if (frameShown) frameShown(path, frame);
        }
        ++report.frames;
        // Adding 0.9 rounds most fractions up: three frames show 0, 34 and 67.
        const int percent = static_cast<int>(i * 100.0 / n + 0.9);
        // Redraws only when the whole percent grows, so a long frame list does not redraw for each
        // frame.
        if (percent > lastPercent) {
            const char* prefix = "";
            if (p.showTraces == 'Y') prefix = "Trace Mode: ";
            if (p.showEvents == 'Y') prefix = "Episode Mode: ";
            char status[96];
            std::snprintf(status, sizeof status, "%sFrame #%3d, Event#%d", prefix, frame,
                          table.count());
            progress.statusText = status;
            progress.percent = percent;
            DrawProgress(progress);
            lastPercent = percent;
        }
        // A nonzero result resets the percent, so the next frame redraws its status whatever its
        // percent is.
        if (StepControl(p.showTraces == 'Y', p, progress) != 0) lastPercent = -1;
        // Tested again after the step, so that a cancel during the last frame counts too; the test
        // at the top of the loop would not run again.
        if (cancelRequested(progress)) {
            completed = false;
            break;
        }
    }
    // An interrupt arriving after the last test leaves completed true; the stored button still
    // makes RunFile count the run as cancelled.
    if (progress.interrupted.load()) progress.lastButton.store(kButtonCancel);
    return completed;
}

}  // namespace

// The local report is copied out at both returns, so the caller's report is overwritten even when
// opening fails, then with zero counts and cancelled false.
int RunFile(DetectParams& p, const std::string& path, ProgressState& progress, PlotContext& plot,
            DetectMarks& marks, RunReport* reportOut, const FrameShown& frameShown,
            ResultNames* names) {
    RunReport report;
    UnitLabels labels;
    EventTable table;
    table.allocate();
    std::vector<int32_t> eventEpisode(kEventRows, 0), eventEpoch(kEventRows, 0);
    AbfHeader h;
    if (!OpenRecording(p, path, h, labels)) {
        if (reportOut) *reportOut = report;
        return 0;
    }

    // The axis and the traces share the length readSamples, which OpenRecording has just set, so
    // one frame position indexes both.
    std::vector<double> timeAxis;
    fillTimeAxis(timeAxis, h, p.rec.readSamples);
    FrameTraces traces;
    traces.allocate(p.rec.readSamples);
    table.timeMs[0] = 0.0f;

    // The whole list once: an open range is completed in the parameter text, as the count call
    // does, and the frames are not re-parsed for every frame.
    const std::vector<int> frames =
        frameListEntries(p.frameList, 1, p.rec.frameCount > 0 ? p.rec.frameCount : 1);

    // Needs the sample interval from OpenRecording, and comes before both passes so that they work
    // with the same clamped values.
    clampTimeParameters(p, p.rec.sampleIntervalMs);
    layoutPlot(plot);
    plot.axesOn = p.showAxes == 'Y' ? 1 : 0;
    const bool passDue = decideAutoscale(p, h);
    if (!progress.interrupted.load()) progress.lastButton.store(0);

    if (passDue) autoscalePass(p, h, traces, frames, progress);
    const bool completed = detectionPass(p, h, frames, traces, timeAxis, labels, table, progress,
                                         plot, marks, report, path, frameShown);
    CloseRecording(p);
    progress.stepping.store(0);
    host().layoutControlButtons(progress);

    report.cancelled = !completed || progress.lastButton.load() == kButtonCancel;
    report.events = table.count();
    if (!report.cancelled) {
        bool written = exportResults(names ? names->directory : "", path, table, eventEpisode,
                                     eventEpoch, p, progress, names) != 0;
        if (p.exportScan == 'Y' && !progress.interrupted.load()) {
            ScanRecordingValues values;
            values.adcRange = h.fADCRange;
            values.adcResolution = h.lADCResolution;
            values.unitText = labels.text[0];
            // The export call stands left of && so that it runs even when exportResults failed;
            // the other way round, the scan file would be skipped.
            written = exportScanFile(p, table, table.count(), scanSourceOf(h, p, path), values,
                                     progress, names) != 0 &&
                      written;
        }
        // Interrupted while writing: the file in progress was dropped and the rest skipped, so
        // the file counts as cancelled, not as done.
        if (progress.interrupted.load()) {
            report.cancelled = true;
            progress.lastButton.store(kButtonCancel);
        } else {
            report.outputFailed = !written;
        }
    }
    if (reportOut) *reportOut = report;
    return 1;
}

}  // namespace mv

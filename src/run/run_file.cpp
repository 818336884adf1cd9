#include "run/run_file.h"

#include <cstdio>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/c_number.h"
#include "detect/event_table.h"
#include "detect/recording_detection.h"
#include "detect/time_parameters.h"
#include "detect/trigger_scan.h"
#include "output/export_results.h"
#include "output/param_copy.h"
#include "output/scan_file.h"
#include "params/frame_list.h"
#include "params/review_mode.h"
#include "platform/atomic_file.h"
#include "platform/host.h"
#include "platform/progress_reporter.h"
#include "plot/frame_display.h"
#include "recording/frame_geometry.h"
#include "recording/frame_reader.h"
#include "recording/frame_traces.h"
#include "recording/hum_removal.h"
#include "recording/time_axis.h"
#include "run/autoscale.h"
#include "run/frame_pipeline.h"
#include "run/step_control.h"

namespace mv {

namespace {

bool cancelRequested(const ProgressState& progress) {
    return progress.lastButton.load() == ControlButton::cancel || progress.interrupted.load();
}

// Says once per file where the recording holds samples that are not finite.
void reportNonFinite(const Recording& recording, Host& host) {
    const NonFiniteSamples found = recording.findNonFinite();
    if (found.count == 0) return;
    const double seconds = static_cast<double>(found.first) * recording.sampleIntervalMs() / 1000.0;
    const std::string reason = std::to_string(found.count) +
                               " samples are not finite (NaN or infinite), the first at sample " +
                               std::to_string(found.first) + " (" + printG(seconds, 6) +
                               " s); each is read as the last finite sample before it";
    fileWarningBox(host, recording.path() + ": " + reason,
                   {FileProblem::Kind::warning, recording.path(), reason});
}

// Said once per file: a channel in another unit (a current-clamp recording in mV) is analysed
// with its values as they are, which the event table's current columns do not show.
void reportNonCurrent(const Recording& recording, Host& host) {
    const char* unit = recording.units().text[0];
    if (!isOtherThanCurrent(unit)) return;
    const std::string reason = std::string("the analysed channel is not a current: its unit is ") +
                               unit + ", and its values are analysed as they are";
    fileWarningBox(host, recording.path() + ": " + reason,
                   {FileProblem::Kind::warning, recording.path(), reason});
}

// The run's side of the frame loop: the frames from the source (a preparer's or read into the
// detection's traces), each drawn before its detection and shown after it, the progress and
// the step point between frames; a cancel ends the loop.
struct RunFrames final : FrameHooks {
    const RunContext& ctx;
    RunState& run;
    const Recording& recording;
    const FrameGeometry& geometry;
    const std::vector<double>& timeAxis;
    const EventTable& table;
    RunReport& report;
    FrameSource& source;
    ProgressReporter& reporter;
    bool shown = false;

    RunFrames(const RunContext& context, RunState& state, const Recording& r, const FrameGeometry& g, const std::vector<double>& axis,
              const EventTable& t, RunReport& rep, FrameSource& s,
              ProgressReporter& progressReporter)
        : ctx(context),
          run(state),
          recording(r),
          geometry(g),
          timeAxis(axis),
          table(t),
          report(rep),
          source(s),
          reporter(progressReporter) {}

    bool proceed(int) override { return !cancelRequested(ctx.progress); }
    const FrameTraces* prepared(int, int, bool& filtered) override {
        return &source.next(filtered);
    }
    void beforeDetection(int, int, const FrameTraces& traces) override {
        applyLiveSwitches(run.params, run.live);
        shown = run.live.sweepDisplay;
        drawFrame(ctx.plot, run.params, geometry, traces, timeAxis, recording.units(), 1);
    }
    bool afterDetection(int i, int frame, const FrameTraces&) override {
        if (shown) {
            // The frame with its marks is finished: show it (drawFrame showed it bare).
            if (ctx.plot.canvas) ctx.plot.canvas->present();
            if (ctx.frameShown) ctx.frameShown(recording.path(), frame);
        }
        ++report.frames;
        reporter.step(i, [&] {
            const ReviewMode mode = run.live.review;
            const char* prefix = mode == ReviewMode::bySweep   ? "Trace Mode: "
                                 : mode == ReviewMode::byEvent ? "Episode Mode: "
                                                               : "";
            char status[96];
            std::snprintf(status, sizeof status, "%sFrame #%3d, Event#%d", prefix, frame,
                          table.count());
            return std::string(status);
        });
        if (StepControl(ctx.host, run.live.review == ReviewMode::bySweep, run.live,
                        ctx.progress) != 0)
            reporter.redrawNext();
        return !cancelRequested(ctx.progress);
    }
};

// The frame loop. Returns true when it ran to the end, false when cancelled.
bool detectionPass(RunState& run, const Recording& recording,
                   const FrameGeometry& geometry, const std::vector<int>& frames,
                   const std::vector<double>& timeAxis, const RunContext& ctx,
                   RecordingDetection& detection, RunReport& report) {
    ProgressState& progress = ctx.progress;
    progress.phaseText = "Detecting";
    progress.statusText.clear();
    progress.stepping.store(1);
    ctx.host.layoutControlButtons(progress);
    progress.percent = 0;
    ctx.host.drawProgress(progress);
    setReviewMode(run.params, run.live.review);  // a file with both rows on reviews by sweep
    ctx.host.reviewModeChanged(run.live.review);

    FrameSource source(ctx.preparer,
                       FramePass{&recording, geometry, framePreparationOf(run.params), frames,
                                 false},
                       detection.traces());
    // Settled for this file now: the batch may queue the next recording's first frames.
    if (ctx.preparer) ctx.preparer->detectionStarting(run.params);
    ProgressReporter reporter(ctx.host, progress, static_cast<int>(frames.size()));
    RunFrames hooks(ctx, run, recording, geometry, timeAxis, detection.table(), report, source,
                    reporter);
    const bool completed = detection.detectFrames(frames, hooks);
    applyLiveSwitches(run.params, run.live);
    if (progress.interrupted.load()) progress.lastButton.store(ControlButton::cancel);
    return completed;
}

// The event table the batch gave `path` (its usual one when none was claimed).
std::string eventTableOf(const ResultNames& names, const std::string& path) {
    for (const auto& [created, owner] : names.taken) {
        if (owner.given == path && owner.kind == ResultKind::eventTable) return created;
    }
    return usualResultFile(names.directory, path, ResultKind::eventTable).path;
}

// The result files, put in place together once all are complete, so that a Cancel or an
// interruption at any point of the writing leaves the recording's previous results as they were.
// A file that could not be written is reported where it failed; the others are put in place
// (the run is not marked done).
void writeResults(const DetectParams& p, const Recording& recording, const FrameGeometry& geometry,
                  const RunContext& ctx, const EventTable& table, RunReport& report,
                  ResultNames* names) {
    ProgressState& progress = ctx.progress;
    const std::string& path = recording.path();
    std::vector<int32_t> eventEpisode(kEventRows, 0), eventEpoch(kEventRows, 0);
    // Without the batch's names, this run's own (the usual names beside the data file).
    ResultNames own;
    ResultNames& batch = names ? *names : own;
    OutputGroup group;
    batch.group = &group;
    bool written = exportResults(batch.directory, path, table, eventEpisode, eventEpoch, p,
                                 geometry, progress, ctx.host, &batch) != 0;
    if (p.exportScan == 'Y' && !cancelRequested(progress)) {
        written =
            exportScanFile(p, table, table.count(), recording, progress, ctx.host, &batch) != 0 &&
            written;
    }
    // The parameters the run used, for a review of its results (none without an event table).
    if (p.exportAscii == 'Y' && written && !cancelRequested(progress)) {
        written = writeParamCopy(p, recordedOn(recording), paramCopyPath(eventTableOf(batch, path)),
                                 &group, ctx.host) &&
                  written;
    }
    batch.group = nullptr;
    if (cancelRequested(progress)) {
        // Cancelled or interrupted while writing: nothing of this run is put in place.
        abandonOutputGroup(group);
        report.cancelled = true;
        progress.lastButton.store(ControlButton::cancel);
        return;
    }
    report.outputFailed = !commitOutputGroup(group, ctx.host) || !written;
    if (ctx.fileAnalysed) ctx.fileAnalysed(recording, table, p, geometry, report.frames);
}

// The run of an opened recording, from the time axis to the result files. Throws
// std::bad_alloc when a buffer cannot be had.
void runOpened(RunState& run, const Recording& recording, const FrameGeometry& geometry,
               const RunContext& ctx, DetectionState& state, RunReport& report,
               ResultNames* names) {
    const DetectParams& p = run.params;
    ProgressState& progress = ctx.progress;
    PlotContext& plot = ctx.plot;
    std::vector<double> timeAxis;
    fillTimeAxis(timeAxis, recording.header(), geometry.readSamples);
    RecordingDetection detection(p, run.live, recording, geometry, state, ctx.host, ctx.marks,
                                 progress);

    // The whole list once: an open range is completed in the parameter text, as the count call
    // does, and the frames are not re-parsed for every frame.
    const std::vector<int> frames = frameListEntries(
        run.params.frameList, 1, geometry.frameCount > 0 ? geometry.frameCount : 1, ctx.host);

    clampTimeParameters(run.params, geometry.sampleIntervalMs);
    layoutPlot(plot);
    plot.axesOn = p.showAxes == 'Y' ? 1 : 0;
    const bool passDue = decideAutoscale(run, recording);
    // Once per file: a mains frequency that cannot be followed is said before the frames use
    // what stands in for it.
    const HumChoice hum = humChoice(p, recording);
    if (!hum.note.empty()) {
        fileWarningBox(ctx.host, recording.path() + ": " + hum.note,
                       {FileProblem::Kind::warning, recording.path(), hum.note});
    }

    if (passDue) {
        const int m = autoscaleFrameCount(p, static_cast<int>(frames.size()));
        FrameSource source(ctx.preparer,
                           FramePass{&recording, geometry, framePreparationOf(p),
                                     std::vector<int>(frames.begin(), frames.begin() + m), true},
                           detection.traces());
        autoscalePass(ctx.host, run, geometry, source, frames, progress);
    }
    if (usesDeconvolution(p.detector) || usesTemplateFit(p.detector)) {
        progress.phaseText =
            usesDeconvolution(p.detector) ? "Deconvolving" : "Fitting the template";
        ctx.host.drawProgress(progress);
    }
    // The preparer's thread waits for the detection pass meanwhile: it may read ahead.
    detection.findTemplateEvents(ctx.host, ctx.preparer != nullptr);
    const bool completed =
        detectionPass(run, recording, geometry, frames, timeAxis, ctx, detection, report);
    progress.stepping.store(0);
    ctx.host.layoutControlButtons(progress);

    const EventTable& table = detection.table();
    report.cancelled = !completed || progress.lastButton.load() == ControlButton::cancel;
    report.events = table.count();
    if (!report.cancelled) writeResults(p, recording, geometry, ctx, table, report, names);
}

}  // namespace

int RunFile(RunState& run, const Recording& recording, const RunContext& ctx,
            DetectionState& detection, RunReport* reportOut, ResultNames* names) {
    RunReport report;
    int result = 1;
    try {
        FrameGeometry geometry;
        if (!frameGeometryFor(recording, run.params, geometry, ctx.host, "Error opening file\n")) {
            result = 0;
        } else {
            reportNonFinite(recording, ctx.host);
            reportNonCurrent(recording, ctx.host);
            runOpened(run, recording, geometry, ctx, detection, report, names);
        }
    } catch (const std::bad_alloc&) {
        // Nothing of this file was written; the batch goes on with the next.
        ctx.progress.stepping.store(0);
        errorBox(ctx.host, "Could not allocate memory for sweeps: " + recording.path());
        result = 0;
    }
    applyLiveSwitches(run.params, run.live);
    if (reportOut) *reportOut = report;
    return result;
}

int RunFile(DetectParams& params, const Recording& recording, const RunContext& ctx,
            DetectionState& detection, RunReport* report, ResultNames* names) {
    RunState run = RunState::of(params);
    const int result = RunFile(run, recording, ctx, detection, report, names);
    run.writeBackTo(params);
    return result;
}

int RunFile(DetectParams& params, const std::string& path, const RunContext& ctx,
            DetectionState& detection, RunReport* reportOut, ResultNames* names) {
    const std::optional<Recording> recording =
        openRecording(path, ctx.host, "Error opening file\n", {params.series});
    if (!recording) {
        if (reportOut) *reportOut = RunReport{};
        return 0;
    }
    return RunFile(params, *recording, ctx, detection, reportOut, names);
}

}  // namespace mv

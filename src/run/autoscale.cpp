/*
 * Settles the display range of the current and derivative traces for a run. decideAutoscale
 * resolves the mode letter and says whether frames must be read; autoscalePass then reads them and
 * widens the ranges in run.params. A finished pass leaves mode 'S', so a later decision reuses the
 * range as long as it is valid.
 */
#include "run/autoscale.h"

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/progress_reporter.h"

namespace mv {

bool decideAutoscale(RunState& run, const Recording& recording) {
    DetectParams& p = run.params;
    bool due = true;
    if (p.autoScaleMode == 'F') {
        // The range is symmetric about zero: a resolution of 32768 at 0.01 per step gives -327.68
        // to 327.68 for both traces.
        const float full =
            static_cast<float>(recording.header().lADCResolution) * recording.adcScale();
        p.traceMax[0] = p.traceMax[1] = full;
        p.traceMin[0] = p.traceMin[1] = -full;
        due = false;
    }
    if (p.autoScaleMode == 'E') {
        due = false;
        p.autoScaleMode = 'S';
    }
    // Written as a negation so that NaN limits fail as well as empty or reversed ones. It
    // overrides the modes above, since no trace can be drawn in such a range.
    if (!(p.traceMax[0] > p.traceMin[0]) || !(p.traceMax[1] > p.traceMin[1])) {
        p.autoScaleMode = 'T';
    }
    if (p.autoScaleMode == 'O' || p.autoScaleMode == 'T') due = true;
    if (p.autoScaleMode == 'S') due = false;
    return due;
}

// Modes other than 'O' and 'T' use every listed frame; with 4 frames listed, 'T' reads 4, not 10.
int autoscaleFrameCount(const DetectParams& p, int listed) {
    int m = listed;
    if (p.autoScaleMode == 'O') m = 1;
    if (p.autoScaleMode == 'T') m = 10;
    return std::min(m, listed);
}

void autoscalePass(Host& host, RunState& run, const FrameGeometry& geometry, FrameSource& source,
                   const std::vector<int>& frames, ProgressState& progress) {
    DetectParams& p = run.params;
    progress.phaseText = "Autoscaling";
    // Starting with the limits reversed lets the first sample set both. If no frame is read they
    // stay reversed, which decideAutoscale answers with 'T'.
    std::fill(std::begin(p.traceMax), std::end(p.traceMax), -1e30f);
    std::fill(std::begin(p.traceMin), std::end(p.traceMin), 1e30f);

    const int m = autoscaleFrameCount(p, static_cast<int>(frames.size()));

    constexpr int panels = 2;  // current and derivative
    const int samples = geometry.frameSamples;
    ProgressReporter reporter(host, progress, m);
    for (int i = 0; i < m; ++i) {
        // Used for the status text only; the source hands out traces in its own order, which must
        // agree with `frames`.
        const int frame = frames[static_cast<size_t>(i)];
        bool filtered = true;
        const FrameTraces& traces = source.next(filtered);
        if (!filtered) host.beep();  // left unfiltered
        const float* trace[2] = {traces.currentAt, traces.derivativeAt};
        for (int j = 0; j < panels; ++j) {
            float hi = p.traceMax[j], lo = p.traceMin[j];
            for (int t = 0; t < samples; ++t) {
                hi = std::max(hi, trace[j][t]);
                lo = std::min(lo, trace[j][t]);
            }
            p.traceMax[j] = hi;
            p.traceMin[j] = lo;
        }
        reporter.step(i, [&] {
            char status[32];
            std::snprintf(status, sizeof status, "Frame %3d", frame);
            return std::string(status);
        });
        // Tested after the frame is merged, so a cancelled pass keeps the range of the frames read
        // so far.
        if (progress.lastButton.load() == ControlButton::cancel || progress.interrupted.load()) {
            // The Cancel ends the pass only (consumed unless a newer press replaced it); an
            // interrupted run keeps its Cancel so that the detection pass does not start.
            if (!progress.interrupted.load()) {
                ControlButton cancel = ControlButton::cancel;
                progress.lastButton.compare_exchange_strong(cancel, ControlButton::none);
            }
            break;
        }
    }
    p.autoScaleMode = 'S';
}

}  // namespace mv

/*
 * Takes one frame of the recording from its triggers to stored events. Triggers come from a scan
 * of the derivative, from template events, or from both merged into one increasing list. Each
 * trigger inside the frame then passes through one fixed sequence of typing, measuring, rejecting,
 * storing and drawing, while later triggers serve only as neighbours. An added trigger takes the
 * same path, but on its own copy of the detection state and with a throwaway table, so its result
 * is handed back instead of stored.
 */
#include "detect/detect_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "detect/detection_state.h"
#include "detect/event_classify.h"
#include "detect/event_measure.h"
#include "detect/event_onset.h"
#include "detect/event_rejection.h"
#include "detect/event_store.h"
#include "detect/sample_counts.h"
#include "detect/stretch.h"
#include "detect/sweep_windows.h"
#include "detect/trigger_scan.h"

namespace mv {

namespace {

// What one call works with.
struct FrameRun {
    const DetectParams& params;
    LiveSwitches& live;
    DetectionState& state;
    EventTable& table;
    const Stretch& x;
    int frameNumber;
    // Direction of the events: -1 when the trigger level is negative, otherwise +1, also for a
    // level of zero.
    int s;
    SampleCounts n;
    DetectMarks& marks;
    ProgressState& progress;
    // An added trigger: its event is handed to `forcedOut` instead of being stored, and the
    // frame's loop ends there.
    int forced = -1;
    ForcedEvent* forcedOut = nullptr;
    const char* foundBy = nullptr;  // per trigger list entry, with template events

    // The marks while the sweep display is on (the review may switch it off mid-frame).
    DetectMarks* display() const { return live.sweepDisplay ? &marks : nullptr; }
};

EventShapeMark shapeMark(const EventWork& ev, const SampleCounts& n) {
    EventShapeMark m;
    m.type = ev.type;
    m.onset = ev.onset;
    m.peakPosition = ev.peakPosition;
    m.halfAverage = n.peakAverage / 2;
    m.peak = ev.peak;
    m.baseline = ev.baseline;
    m.halfWidthMs = ev.halfWidthMs;
    m.t50Rise = static_cast<float>(ev.rise50.timeMs);
    m.t50Decay = static_cast<float>(ev.decay50.timeMs);
    m.current50Decay = ev.current50Decay;
    m.width90Ms = ev.width90Ms;
    m.t10Rise = static_cast<float>(ev.rise10.timeMs);
    m.t10Decay = static_cast<float>(ev.decay10.timeMs);
    m.current10Decay = ev.current10Decay;
    return m;
}

// Merges the frame's template events into the derivative triggers of `list` (which may be
// empty), both increasing. A template event 3 ms before to 1 ms after a trigger is that
// trigger's (the slope crosses the level after the onset); the others are added at their place.
// `methods` holds each event's methods (bits), or is null when the deconvolution found them all.
void mergeTemplateEvents(const std::vector<int>& events, const char* methods, int frameSamples,
                         float dt, TriggerList& list, std::array<char, kMaxTriggers>& foundBy) {
    // Both reaches are seen from the template event: the trigger may come up to 1 ms before it or
    // 3 ms after it. At dt = 0.05 ms these are 20 and 60 samples, so a trigger at 1000 claims an
    // event from 940 to 1020.
    const auto before = static_cast<int>(std::lround(1.0 / dt));
    const auto after = static_cast<int>(std::lround(3.0 / dt));
    std::array<int32_t, kMaxTriggers> merged;
    std::array<char, kMaxTriggers> by;
    int n = 0, j = 0;
    std::size_t e = 0;
    while ((j < list.count || e < events.size()) && n < kMaxTriggers) {
        // An event too early for the trigger's reach goes out first on its own. When a trigger is
        // taken, the next event is therefore either within its reach or beyond it, and one
        // comparison with that event is enough.
        const bool takeTrigger =
            j < list.count && (e >= events.size() || list.position[j] - after <= events[e]);
        if (takeTrigger) {
            const int p = list.position[j++];
            char who = kFoundByDerivative;
            if (e < events.size() && events[e] >= p - after && events[e] <= p + before) {
                who = methods ? static_cast<char>(kFoundByDerivative | methods[e]) : kFoundByBoth;
                ++e;
            }
            // The trigger's own position is kept, not the event's; a match changes only the
            // methods noted for it.
            merged[n] = p;
            by[n++] = who;
        } else {
            by[n] = methods ? methods[e] : kFoundByTemplate;
            merged[n++] = events[e++];
        }
    }
    // A second template event within one trigger's reach may lie before it: keep the order.
    for (int i = 1; i < n; ++i) {
        // With a trigger at 1000 and events at 950 and 960, the trigger absorbs 950 and 960 is
        // appended after it; the swap restores 960, 1000. The methods move along with their
        // positions.
        for (int k = i; k > 0 && merged[k - 1] > merged[k]; --k) {
            std::swap(merged[k - 1], merged[k]);
            std::swap(by[k - 1], by[k]);
        }
    }
    // The list is sorted by now, so the last entry inside the frame gives the number of entries
    // there. The entries after it are look-ahead.
    list.count = n;
    list.inFrame = 0;
    for (int i = 0; i < n; ++i) {
        list.position[i] = merged[i];
        foundBy[i] = by[i];
        if (merged[i] <= frameSamples - 1) list.inFrame = i + 1;
    }
}

// One event from its trigger to its review. Returns false when the review cancelled the run.
bool processEvent(FrameRun& run, const TriggerList& list, int j) {
    const DetectParams& params = run.params;
    const Stretch& x = run.x;
    const float dt = x.dt;
    DetectionState& state = run.state;

    EventWork ev;
    ev.index = j;
    ev.trigger = list.position[j];
    // Tests count, not inFrame: the last event of the frame still sees a look-ahead trigger as its
    // neighbour. With inFrame 3 and count 5, event 2 gets position[3].
    ev.hasNext = j + 1 < list.count;
    ev.next = ev.hasNext ? list.position[j + 1] : 0;
    if (run.foundBy) ev.foundBy = run.foundBy[j];

    ev.type = ev.initialType = initialType(state, list, j, params.maxEventMs, dt);
    ev.onset = findOnset(x, params, run.s, run.n, ev.trigger);
    takeBaseline(x, run.n, state, ev);
    if (DetectMarks* m = run.display(); m && ev.onset >= 0) {
        m->eventBaseline(
            {ev.initialType, ev.baseline, std::max(ev.onset - ev.baselineLength, 0), ev.onset});
    }
    findPeak(x, run.s, run.n, ev);
    searchDecay(x, params, run.s, run.n, state, ev);
    measureRise(x, run.s, dt, ev);
    measureDecay(x, run.s, dt, ev);
    // Saved before the rejection tests, which overwrite the type with 4.
    const int classified = ev.type;
    if (invertedRejects(x, params, run.s, ev, run.display())) ev.type = 4;
    ev.chargePaMs = eventCharge(x, dt, ev);
    if (halfWidthRejects(ev.halfWidthMs, params.halfWidthLimitMs)) ev.type = 4;
    // Counted after both tests, so an event that fails both counts once.
    if (ev.type == 4) ++run.table.rejectedTriggers;
    // Matched by position, because inserting the trigger shifted the indices. Rejection and
    // eligibility are read while the type may still be 4; only then is the classified type put
    // back and the event copied out. The false returned here means the work is done, not
    // cancelled.
    if (run.forcedOut && ev.trigger == run.forced) {
        ForcedEvent& out = *run.forcedOut;
        out.found = true;
        out.rejected = ev.type == 4;
        out.eligible = isEligible(params, run.s, ev);
        ev.type = classified;  // the user's event keeps the type its neighbours give it
        out.work = ev;
        return false;
    }

    const int half = run.n.peakAverage / 2;
    // Drawn only when the averaging window around the peak lies inside the frame: with peakAverage
    // 5 the half is 2, so a peak at sample 2 is skipped and one at 3 is drawn.
    if (DetectMarks* m = run.display();
        m && ev.peakPosition - half > 0 && ev.peakPosition + half < x.frameSamples) {
        m->eventShape(shapeMark(ev, run.n));
    }
    if (isEligible(params, run.s, ev)) {
        storeEvent(run.table, ev, run.frameNumber, x.frameSamples, dt);
    }
    if (DetectMarks* m = run.display()) {
        m->onsetLine(ev.onset);
        if (ev.trigger + run.n.diffSpan < x.frameSamples)
            m->triggerMark(ev.trigger, params.triggerDurationMs);
        // The label is read back from the table, so this has to follow the storing.
        if (ev.type >= 1 && ev.type <= 3)
            m->label(labelOfLastStored(run.table, ev, x.frameSamples));
        if (run.live.review == ReviewMode::byEvent) {
            m->reviewStep(run.live, run.progress);
            if (run.progress.lastButton.load() == ControlButton::cancel) return false;
        }
    }
    return true;
}

// Inserts `p` into the list's frame part (kept increasing, without a duplicate).
void insertTrigger(TriggerList& list, int p) {
    int at = 0;
    while (at < list.count && list.position[static_cast<size_t>(at)] < p) ++at;
    // A position already in the list needs no second entry; the existing trigger then stands for
    // the added one.
    if (at < list.count && list.position[static_cast<size_t>(at)] == p) return;
    if (list.count >= kMaxTriggers) --list.count;  // the last look-ahead trigger gives way
    // Shifts from the end downward, so no entry is overwritten before it has been copied.
    for (int i = list.count; i > at; --i) {
        list.position[static_cast<size_t>(i)] = list.position[static_cast<size_t>(i - 1)];
    }
    list.position[static_cast<size_t>(at)] = p;
    ++list.count;
    ++list.inFrame;
}

}  // namespace

// Expects the state as it stood before this frame, because the frame is begun and scanned again
// here. Template events are not merged in. The result keeps found false when the position is not
// inside the frame (sample 0 is refused too) or the traces are too short.
ForcedEvent detectForcedEvent(const DetectParams& inEffect, const FrameGeometry& geometry,
                              DetectionState state, const FrameTraces& traces, int frameNumber,
                              int forced, Host& host) {
    ForcedEvent out;
    const DetectParams& params = inEffect;
    // With the sweep display off, display() gives null and no mark is drawn.
    LiveSwitches live{false, ReviewMode::off};
    beginFrameState(state, frameNumber);
    const int frameSamples = geometry.frameSamples;
    const auto readSamples = static_cast<size_t>(frameSamples) + kStretchExtra;
    if (forced <= 0 || forced >= frameSamples || traces.current.size() < readSamples ||
        traces.derivative.size() < readSamples || !traces.currentAt || !traces.derivativeAt) {
        return out;
    }
    const Stretch x{traces.currentAt, traces.derivativeAt, frameSamples, geometry.sampleIntervalMs,
                    traces.realEnd - 1 - kLeadIn};
    const int s = params.diffTrigger < 0.0f ? -1 : 1;
    EventTable unused;
    NoMarks marks;
    ProgressState progress;
    FrameRun run{params, live,    state, unused, x, frameNumber, s, sampleCounts(params, x.dt),
                 marks,  progress};
    run.forced = forced;
    run.forcedOut = &out;
    TriggerList list;
    scanTriggers(x, params, s, run.n.triggerRun, state, list, nullptr, host);
    insertTrigger(list, forced);
    // Earlier triggers are run first so that the added event meets the state they leave. With
    // triggers at 400 and 900 and 600 added, 400 is processed, 600 is handed over, and 900 only
    // serves as its next neighbour.
    for (int j = 0; j < list.inFrame; ++j) {
        if (!processEvent(run, list, j)) break;
    }
    if (out.found) {
        // Frames count from 1: sample 500 of frame 3, with 10000 samples per frame at 0.05 ms,
        // lies at 20500 samples or 1025 ms. The product is formed in double because a position in
        // a long recording can exceed an int.
        const double samples = static_cast<double>(frameNumber - 1) * frameSamples + forced;
        out.timeMs = static_cast<float>(samples * static_cast<double>(x.dt));
    }
    return out;
}

// State and table are changed in place, so each call starts from what the previous one left.
void detectFrame(const DetectParams& params, LiveSwitches& live, const FrameGeometry& geometry,
                 DetectionState& state, EventTable& table, const FrameTraces& traces,
                 int frameNumber, DetectMarks& marks, ProgressState& progress, Host& host,
                 TemplateFeed* feed) {
    beginFrameState(state, frameNumber);
    const int frameSamples = geometry.frameSamples;
    // Traces that do not hold this frame length's stretch are not read at all.
    const auto readSamples = static_cast<size_t>(frameSamples) + kStretchExtra;
    // The sign is tested first: a negative length wraps around in readSamples and could pass the
    // size tests.
    if (frameSamples < 0 || traces.current.size() < readSamples ||
        traces.derivative.size() < readSamples || !traces.currentAt || !traces.derivativeAt) {
        return;
    }
    const Stretch x{traces.currentAt, traces.derivativeAt, frameSamples, geometry.sampleIntervalMs,
                    traces.realEnd - 1 - kLeadIn};
    const int s = params.diffTrigger < 0.0f ? -1 : 1;
    FrameRun run{params, live,    state, table, x, frameNumber, s, sampleCounts(params, x.dt),
                 marks,  progress};

    if (DetectMarks* m = run.display()) m->triggerLevel(params.diffTrigger);
    TriggerList list;
    std::array<char, kMaxTriggers> foundBy;
    // When the template events stand alone the scan is skipped, and the merge starts from an empty
    // list.
    if (!feed || !feed->events || feed->events->derivativeToo) {
        scanTriggers(x, params, s, run.n.triggerRun, state, list, run.display(), host);
    }
    if (feed && feed->events) {
        // Must precede the merge: it fills feed->frame and sets feed->next, the offset at which
        // this frame's entries begin in the methods of all events.
        templateEventsOfFrame(*feed->events, frameNumber, frameSamples, feed->next, feed->frame);
        const std::vector<char>& methods = feed->events->foundBy;
        mergeTemplateEvents(feed->frame, methods.empty() ? nullptr : methods.data() + feed->next,
                            frameSamples, x.dt, list, foundBy);
        run.foundBy = foundBy.data();
    }
    // A running baseline of 1e29 or more counts as not set and draws no line.
    if (DetectMarks* m = run.display(); m && state.runningBaseline < 1e29f) {
        m->runningBaseline(state.runningBaseline);
    }
    // Checked after the merge, so a template event alone also keeps the state from being reset.
    // Look-ahead triggers do not count.
    if (list.inFrame == 0) {
        state.triggerState = kTriggerIdle;
        state.decayComplete = 1;
    }
    for (int j = 0; j < list.inFrame; ++j) {
        if (!processEvent(run, list, j)) break;
    }
    // Also reached when the review cancelled the loop above.
    if (geometry.episodicFrames) storeSweepMeans(x, params, frameNumber, table);
}

}  // namespace mv

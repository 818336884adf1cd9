// The places where the live sweep display draws over a frame, or waits for the user, while
// detection runs: one hook per place, each given the values it needs to draw.
//
// detectFrame calls a hook only while the sweep display is on ('Y' in `sweepDisplay`, read
// again at every place because the review may switch it) and only where the display draws:
// the frame-position conditions that decide whether a mark exists at all (0 < p < N for a
// blanked trigger, o >= 0 for an event baseline, 0 < X < N for an inverted-event mark, the peak
// window inside the frame, p + w < N for the trigger mark, types 1 to 3 for the label) are
// applied before the call. What depends on device coordinates (a width line beyond the device
// width) or on the display settings (`liveStats`) is left to the implementation.
//
// Positions are frame positions (0 = the frame's first sample, -200 .. N + 2047); crossing
// times are frame times in ms (position x sample interval). Hooks must not change detection's
// inputs; detection results never depend on which implementation is attached. Everything runs
// on the batch worker thread.
#pragma once

#include "params/detect_params.h"
#include "params/review_mode.h"
#include "platform/progress_state.h"

namespace mv {

// A trigger removed by the transient blanking test; the trigger lies inside the frame.
struct BlankedTriggerMark {
    int trigger = 0;            // start of the trigger's run
    float triggerSlope = 0.0f;  // derivative there, pA/ms
    int transient = 0;          // first opposite sample beyond the blanking threshold
    float transientSlope = 0.0f;
    bool transientInFrame = false;  // 0 < transient < N: the line from it to the trigger is drawn
};

// The event's baseline window, drawn in the colour of the event's initial type.
struct EventBaselineMark {
    int initialType = 1;    // colour = type + 1
    float baseline = 0.0f;  // pA
    int from = 0;           // max(onset - window length, 0)
    int onset = 0;          // >= 0
};

enum class InvertedMarkKind {
    postReject,         // inverted within the post-rejection window
    preReject,          // inverted within the pre-rejection window ("PreInvThrReject")
    mustInvertFound,    // the derivative inverted within the must-invert window
    mustInvertMissing,  // it did not: the mark sits at the window's end
};

// An inverted-event mark in the derivative panel. For the three "found" kinds the position lies
// inside the frame (0 < position < N). For mustInvertMissing the position is the window's end
// (it may lie beyond the stretch; map it as position x sample interval) and the slope is the
// derivative at the last examined position (or at the walk's start when none was examined).
struct InvertedMark {
    InvertedMarkKind kind = InvertedMarkKind::postReject;
    int position = 0;
    float slope = 0.0f;
    int steepest = 0;            // position of the steepest slope
    float steepestSlope = 0.0f;  // the steepest slope
    int onset = 0;               // for the "PreInvThrReject" text
};

// An event's peak, widths and baseline, drawn in the colour of its final type. Only called when
// the peak's averaging window lies inside the frame.
struct EventShapeMark {
    int type = 1;  // final type code 1 .. 4 (colour = type + 1)
    int onset = 0;
    int peakPosition = 0;
    int halfAverage = 0;  // floor(a / 2): the averaging window is peakPosition +- halfAverage
    float peak = 0.0f;
    float baseline = 0.0f;
    float halfWidthMs = -1.0f;    // the 50 % line is drawn when > 0 and onset >= 0
    float t50Rise = 0.0f;         // ms
    float t50Decay = 0.0f;        // ms
    float current50Decay = 0.0f;  // current at the 50 % decay crossing sample
    float width90Ms = -1.0f;      // the 10 % line is drawn when > 0 and onset >= 0
    float t10Rise = 0.0f;
    float t10Decay = 0.0f;
    float current10Decay = 0.0f;
};

// The label shows the last stored event (row `row` of the table; 0 when none is stored yet, and
// the values are then row 0's and mean nothing).
struct LabelMark {
    int row = 0;
    char typeDigit = 0;
    float timeMs = 0.0f;
    float amplitudePa = 0.0f;
    float riseTimeMs = 0.0f;
    float halfWidthMs = 0.0f;
    float width90Ms = 0.0f;
    int trigger = 0;         // the current event's trigger position
    bool firstHalf = false;  // trigger < N / 2 (whole-number division): '<' and left-aligned
    int onset = 0;           // the label sits at the onset line
    int listIndex = 0;       // the event's index in this frame's trigger list
};

struct DetectMarks {
    virtual ~DetectMarks() = default;
    virtual void triggerLevel(float diffTrigger) = 0;            // start of the call
    virtual void blankedTrigger(const BlankedTriggerMark&) = 0;  // during the trigger scan
    virtual void runningBaseline(float levelPa) = 0;             // after the scan, level < 1e29
    virtual void eventBaseline(const EventBaselineMark&) = 0;
    virtual void invertedEvent(const InvertedMark&) = 0;
    virtual void eventShape(const EventShapeMark&) = 0;
    virtual void onsetLine(int onset) = 0;      // onset < 0 is drawn at time 0
    // trigger + w < N; the trigger duration as detection used it
    virtual void triggerMark(int trigger, float durationMs) = 0;
    virtual void label(const LabelMark&) = 0;
    // Waits for the user after each event while "Individual events" is on. May change `live`
    // and `progress.lastButton`; a Cancel left in `lastButton` ends the frame's event loop.
    virtual void reviewStep(LiveSwitches& live, ProgressState& progress) = 0;
};

// The marks of a run without the sweep display: nothing is drawn and nothing waits.
struct NoMarks final : DetectMarks {
    void triggerLevel(float) override {}
    void blankedTrigger(const BlankedTriggerMark&) override {}
    void runningBaseline(float) override {}
    void eventBaseline(const EventBaselineMark&) override {}
    void invertedEvent(const InvertedMark&) override {}
    void eventShape(const EventShapeMark&) override {}
    void onsetLine(int) override {}
    void triggerMark(int, float) override {}
    void label(const LabelMark&) override {}
    void reviewStep(LiveSwitches&, ProgressState&) override {}
};

}  // namespace mv

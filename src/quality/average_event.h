// The recording's own event shape: the isolated Type I events averaged on their trigger, and a
// difference of exponentials fitted to that average (onset, rise and decay time constants), so
// that injected copies carry the shape without the residual noise of the average.
#pragma once

#include <string>
#include <vector>

#include "quality/recording_analysis.h"

namespace mv {

inline constexpr int kMinAveragedEvents = 10;

struct EventShapeFit {
    int averaged = 0;        // events in the average
    bool fallback = false;   // fewer than kMinAveragedEvents: the fallback shape
    int sign = -1;           // direction of the events
    float riseTauMs = 0.5f;  // fitted (or fallback) time constants
    float decayTauMs = 5.0f;
    float onsetMs = 0.0f;        // fitted onset relative to the trigger
    float peakPa = 0.0f;         // fitted peak of the average, signed
    std::vector<float> average;  // from -preMs to +50 ms around the (realigned) trigger, baseline 0
    float preMs = 0.0f;
    std::string name;  // how the output names the shape
};

// 10-90 % rise time of the unit difference of exponentials with these time constants.
double riseTime1090Ms(double riseTauMs, double decayTauMs);

// Averages the Type I events of `analysis` that have no other detection from 6 ms before to
// 50 ms after them, on the raw `current` (sample interval `dt`), less each one's mean from 6 to
// 3 ms before its trigger; fits the shape by least squares on a grid (onset in steps of two
// samples from 3 ms before to 0.5 ms after the trigger, 30 rise constants 0.05 .. 10 ms and 40
// decay constants 0.5 .. 200 ms, log-spaced, decay at least 1.5 × rise; then a grid of 1 % steps
// over +-20 % of the best and +-3 samples of its onset); then moves each event by
// up to 1 ms to where the rise of the fitted shape matches it best, averages and fits again (the
// trigger of a noisy event comes early or late, which smears the rise). With fewer than
// kMinAveragedEvents events the fallback is rise 0.5 ms, decay 5 ms, in the direction `sign`.
EventShapeFit averageEvent(const std::vector<float>& current, float dt,
                           const RecordingAnalysis& analysis, int sign);

}  // namespace mv

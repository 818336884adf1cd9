// The average event of a recording for the summaries: the accepted isolated Type I events
// averaged (the injection check's averaging, shared), their spread, the fitted difference of
// exponentials and a verdict on the fit, with the time axis from the fitted onset.
#pragma once

#include <string>
#include <vector>

#include "quality/average_event.h"
#include "recording/recording.h"
#include "summary/recording_events.h"

namespace mv {

// At most this many events are averaged, evenly spread over the recording (their stretches
// are read from the file: about 6 KB each at 20 kHz).
inline constexpr int kMaxSummaryAveraged = 1000;

// No other detection this long before an averaged event: the decay of one shortly before would
// lie under its baseline and its rise (a 4 ms decay keeps 7 % of its peak 10 ms later).
inline constexpr double kQuietBeforeMs = 20.0;

struct AverageSummary {
    int averaged = 0;        // events in the average
    bool fitted = false;     // the fit converged: the time constants below mean something
    std::string verdict;     // one line: the fit, or why there is none
    float riseTauMs = 0.0f;  // fitted time constants (when fitted)
    float decayTauMs = 0.0f;
    float peakPa = 0.0f;
    double residualRmsPa = 0.0;  // RMS of average - fit from the onset on (when fitted)
    std::vector<float> timeMs;   // of each sample, from the fitted onset (or from the trigger)
    std::vector<float> mean;     // pA, baseline 0; empty when no event could be averaged
    std::vector<float> sd;
    std::vector<float> fit;  // empty when not fitted
};

// From the shared averaging's result; `dt` the sample interval (ms).
AverageSummary summariseAverage(const EventShapeFit& shape, float dt);

// Reads the stretches of `r`'s isolated Type I events through `recording`, the opened recording
// the events were found in, and averages them. Throws std::bad_alloc when a stretch cannot be had.
AverageSummary averageOfRecording(const RecordingEvents& r, const Recording& recording);

}  // namespace mv

// The distributions the summary plots show, as plain numbers: histograms with 1-2-5 bin widths,
// cumulative distributions, inter-event intervals and the event frequency over time.
#pragma once

#include <vector>

#include "summary/recording_events.h"

namespace mv {

struct Histogram {
    double from = 0.0;         // left edge of the first bin
    double width = 1.0;        // of every bin
    std::vector<int> counts;   // empty when there were no values
    bool equalValues = false;  // all values were the same (one bin around them)
    int total() const;
};

// Bins of a 1, 2 or 5 times a power of ten width over the values, about sqrt(n) of them
// (1 to `maxBins`); equal values give one bin around them. Values that are not finite are left
// out.
Histogram histogramOf(const std::vector<double>& values, int maxBins = 40);

// The values sorted, each with the fraction of values at or below it (1/n .. 1).
struct Cumulative {
    std::vector<double> values;
    std::vector<float> fractions;
};
Cumulative cumulativeOf(std::vector<double> values);

// |amplitude| (pA) of every event.
std::vector<double> amplitudeMagnitudes(const RecordingEvents& r);
// Intervals between consecutive events, in s (one fewer than the events).
std::vector<double> intervalsS(const RecordingEvents& r);

// Event counts in bins of `binS` seconds from 0 over the analysed duration, as rates (Hz; the
// last, shorter bin divided by its own length), and the mean rate over the whole duration.
struct FrequencyOverTime {
    double binS = 10.0;
    std::vector<double> startS;  // start of each bin
    std::vector<float> rateHz;
    double meanHz = 0.0;
};
FrequencyOverTime frequencyOverTime(const RecordingEvents& r, double binS);

// The mean of the finite values (nan for none); their median is finiteMedian (base/numerics.h).
double meanOf(const std::vector<double>& values);

}  // namespace mv

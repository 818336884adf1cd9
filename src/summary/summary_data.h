// Everything the summary sheet of one recording shows, computed by plain functions from its
// events and its average event; the sheet only draws it.
#pragma once

#include <string>
#include <vector>

#include "summary/average_summary.h"
#include "summary/distributions.h"
#include "summary/recording_events.h"

namespace mv {

inline constexpr double kDefaultFrequencyBinS = 10.0;

struct SummaryData {
    std::string name;  // the recording's file name
    int events = 0;
    double durationS = 0.0;
    std::vector<double> amplitudes;  // |amplitude|, pA
    Histogram amplitudeHistogram;
    Cumulative amplitudeCumulative;
    std::vector<double> intervals;  // s
    Histogram intervalHistogram;
    Cumulative intervalCumulative;
    std::vector<double> scatterAmplitude;  // |amplitude| of the events with a measured rise
    std::vector<float> scatterRise;        // their 10-90 % rise, ms
    std::vector<int> scatterEvent;         // their positions among the recording's events
    FrequencyOverTime frequency;
    AverageSummary average;
};

SummaryData summaryDataOf(const RecordingEvents& r, AverageSummary average,
                          double frequencyBinS = kDefaultFrequencyBinS);

}  // namespace mv

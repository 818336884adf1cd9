// What the injection check found, per amplitude bin and overall, and its table as TSV text.
#pragma once

#include <string>
#include <vector>

#include "quality/average_event.h"
#include "quality/injection.h"
#include "quality/recording_analysis.h"

namespace mv {

struct BinStats {
    float lowPa = 0.0f, highPa = 0.0f;  // magnitudes
    int injected = 0;
    int found = 0;
    double recall = 0.0;
    double biasPa = 0.0;        // mean of |measured| - |injected| amplitude over the found events
    double biasPct = 0.0;       // the same relative to the injected amplitude, mean, %
    double spreadPa = 0.0;      // SD of |measured| - |injected|
    double spreadPct = 0.0;     // SD of the relative error, %
    int riseMeasured = 0;       // found events with a 10-90 % rise time
    double riseErrorMs = 0.0;   // mean of measured - true 10-90 % rise time
    double riseSpreadMs = 0.0;  // its SD
};

struct ValidationResult {
    std::string shapeName;
    EventShapeFit shape;
    InjectionPlan plan;
    std::vector<BinStats> bins;
    std::vector<int> matchOfInjected;  // per injected event: index of its detection, or -1
    float noiseSdPa = 0.0f;            // of the current
    double trueRiseMs = 0.0;           // 10-90 % rise time of the injected shape
    int originalDetections = 0;
    int copyDetections = 0;
    int falseDetections = 0;  // in the copy: neither an injected nor an original event
    double durationMin = 0.0;
    double falsePerMinute = 0.0;
    unsigned seed = 0;
};

// Fills bins, matchOfInjected, copyDetections, falseDetections and falsePerMinute from the
// plan and the two analyses: a detection of the copy within 0.5 ms of an original detection is
// that one again (one to one); the others are matched to the injected onsets.
void scoreValidation(const RecordingAnalysis& original, const RecordingAnalysis& copy,
                     ValidationResult& result);

// The per-bin table, tab-separated, one header line, '.' as decimal point.
std::string validationTsv(const ValidationResult& result);

// A few lines for the console: shape, injected count, per-bin recall, false detections.
std::string validationSummary(const ValidationResult& result);

}  // namespace mv

/*
 * Gathers what the sheet draws into one value. Each histogram and cumulative curve is built from
 * the list stored beside it, and the three scatter vectors grow in step, so one index means the
 * same event in each.
 */
#include "summary/summary_data.h"

#include <cmath>

#include "base/path_names.h"

namespace mv {

SummaryData summaryDataOf(const RecordingEvents& r, AverageSummary average, double binS) {
    SummaryData d;
    d.name = r.recording.substr(fileNameStart(r.recording));
    d.events = static_cast<int>(r.events.size());
    d.durationS = r.durationMs / 1000.0;
    d.amplitudes = amplitudeMagnitudes(r);
    d.amplitudeHistogram = histogramOf(d.amplitudes);
    d.amplitudeCumulative = cumulativeOf(d.amplitudes);
    d.intervals = intervalsS(r);
    d.intervalHistogram = histogramOf(d.intervals);
    d.intervalCumulative = cumulativeOf(d.intervals);
    for (size_t i = 0; i < r.events.size(); ++i) {
        const SummaryEvent& e = r.events[i];
        if (e.riseTimeMs < 0.0f) continue;  // not measured
        d.scatterAmplitude.push_back(std::abs(e.amplitudePa));
        d.scatterRise.push_back(e.riseTimeMs);
        // With events 0, 1 and 2 and no rise for event 1, this ends as 0, 2.
        d.scatterEvent.push_back(static_cast<int>(i));
    }
    d.frequency = frequencyOverTime(r, binS);
    d.average = std::move(average);
    return d;
}

}  // namespace mv

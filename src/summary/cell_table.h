// The batch table: one row per recording with the figures its statistics need (counts, rate,
// medians of the measurements, the average event's time constants, the trigger level and the
// rejected triggers), and a row with the reason for a recording that failed or was cancelled.
// Tab-separated, numbers locale-free, "nan" where a figure does not exist.
#pragma once

#include <string>
#include <vector>

#include "summary/average_summary.h"
#include "summary/recording_events.h"

namespace mv {

struct CellRow {
    std::string recording;  // as given
    std::string status;     // "ok", or what became of the recording
    double durationS = 0.0;
    int events = 0;
    int byType[3] = {0, 0, 0};
    double frequencyHz = 0.0;
    double medianAmplitudePa = 0.0;  // signed, as in the event table
    double meanAmplitudePa = 0.0;
    double medianRiseMs = 0.0;  // 10-90 %, of the events where it was measured
    double medianHalfWidthMs = 0.0;
    double medianChargeFc = 0.0;  // of the events whose charge was measured (Type I)
    int averaged = 0;             // events in the average event
    double decayTauMs = 0.0;      // of the average event's fit; nan without a fit
    double riseTauMs = 0.0;
    double triggerLevel = 0.0;  // pA/ms
    int rejectedTriggers = 0;
    bool analysed = false;  // false: only recording and status are filled
};

CellRow cellRowOf(const RecordingEvents& r, const AverageSummary& average);
CellRow failedCellRow(const std::string& recording, const std::string& reason);

// The header line and one line per row, each ending in '\n'.
std::string cellTableText(const std::vector<CellRow>& rows);

}  // namespace mv

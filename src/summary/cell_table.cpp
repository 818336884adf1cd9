/*
 * Condenses one recording's events and average event into a CellRow, and prints rows as a
 * tab-separated table. cellRowOf fills a complete row and sets `analysed`; failedCellRow leaves
 * that flag false, and cellTableText prints nan for the figures of such a row. The header text,
 * the order of the printed fields and the count of nan cells describe the same 18 columns and have
 * to change together.
 */
#include "summary/cell_table.h"

#include <cmath>
#include <limits>

#include "base/c_number.h"
#include "base/numerics.h"
#include "summary/distributions.h"

namespace mv {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Six significant digits, locale-free; "nan" for a figure that does not exist.
std::string number(double v) {
    // Infinities also become "nan", so a reader of the table meets one marker for a missing
    // figure.
    if (!std::isfinite(v)) return "nan";
    return printG(v, 6);
}

// Collects one measurement, chosen by a pointer to member, from the events that have it. The
// result may be shorter than r.events or empty; a NaN fails the comparison and is left out too.
std::vector<double> measured(const RecordingEvents& r, float SummaryEvent::*field) {
    std::vector<double> v;
    for (const SummaryEvent& e : r.events) {
        // -1 marks a value that was not measured.
        if (e.*field >= 0.0f) v.push_back(e.*field);
    }
    return v;
}

// Tabs and line ends in a path would break the row.
std::string cell(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

CellRow cellRowOf(const RecordingEvents& r, const AverageSummary& average) {
    CellRow row;
    row.recording = r.recording;
    row.status = "ok";
    row.analysed = true;
    row.durationS = r.durationMs / 1000.0;
    row.events = static_cast<int>(r.events.size());
    std::vector<double> amplitudes;
    for (const SummaryEvent& e : r.events) {
        // The type is a character, so '2' - '1' gives index 1. An event of another type still
        // counts in row.events, and the three counts may then add up to less than the total.
        if (e.type >= '1' && e.type <= '3') ++row.byType[e.type - '1'];
        amplitudes.push_back(e.amplitudePa);
    }
    // Without a duration there is no rate: nan, not a division by zero.
    row.frequencyHz = row.durationS > 0.0 ? row.events / row.durationS : kNan;
    row.medianAmplitudePa = finiteMedian(amplitudes);
    row.meanAmplitudePa = meanOf(amplitudes);
    row.medianRiseMs = finiteMedian(measured(r, &SummaryEvent::riseTimeMs));
    row.medianHalfWidthMs = finiteMedian(measured(r, &SummaryEvent::halfWidthMs));
    std::vector<double> charges;
    for (const SummaryEvent& e : r.events) {
        // Compared with exactly -1, not by sign as in measured(): a charge may be negative, and
        // one of -250 must stay in the median.
        if (e.chargePaMs != -1.0f) charges.push_back(e.chargePaMs);
    }
    row.medianChargeFc = finiteMedian(charges);
    row.averaged = average.averaged;
    // An unfitted average holds 0 in its time constants, which would read as a result; nan marks
    // them as missing.
    row.decayTauMs = average.fitted ? average.decayTauMs : kNan;
    row.riseTauMs = average.fitted ? average.riseTauMs : kNan;
    row.triggerLevel = r.triggerLevel;
    row.rejectedTriggers = r.rejectedTriggers;
    return row;
}

CellRow failedCellRow(const std::string& recording, const std::string& reason) {
    CellRow row;
    row.recording = recording;
    row.status = reason;
    return row;
}

std::string cellTableText(const std::vector<CellRow>& rows) {
    std::string t =
        "recording\tstatus\tduration (s)\tevents\tType I\tType II\tType III\tfrequency (Hz)\t"
        "median amplitude (pA)\tmean amplitude (pA)\tmedian 10-90 rise (ms)\t"
        "median half-width (ms)\tmedian charge (fC)\taveraged events\tdecay tau (ms)\t"
        "rise tau (ms)\ttrigger (pA/ms)\trejected triggers\n";
    for (const CellRow& r : rows) {
        t += cell(r.recording) + '\t' + cell(r.status);
        if (!r.analysed) {
            // 18 columns less recording and status leaves 16.
            for (int k = 0; k < 16; ++k) t += "\tnan";
            t += '\n';
            continue;
        }
        t += '\t' + number(r.durationS) + '\t' + std::to_string(r.events);
        for (int n : r.byType) t += '\t' + std::to_string(n);
        for (double v : {r.frequencyHz, r.medianAmplitudePa, r.meanAmplitudePa, r.medianRiseMs,
                         r.medianHalfWidthMs, r.medianChargeFc}) {
            t += '\t' + number(v);
        }
        t += '\t' + std::to_string(r.averaged) + '\t' + number(r.decayTauMs) + '\t' +
             number(r.riseTauMs) + '\t' + number(r.triggerLevel) + '\t' +
             std::to_string(r.rejectedTriggers) + '\n';
    }
    return t;
}

}  // namespace mv

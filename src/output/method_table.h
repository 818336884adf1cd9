// The companion of the event table when the deconvolution detector ran (--detector deconvolution
// or both): for each row of the event table, which method found the event, and the threshold.
// Same folder and base name as the event table, with "_methods.tsv" for ".PRN"; put in place with
// the recording's other results.
#pragma once

#include <string>
#include <vector>

#include "detect/event_table.h"
#include "output/result_names.h"
#include "platform/host.h"

namespace mv {

// An event the user added in review, as the companion of the reviewed table names it (beyond the
// bits of the methods: 1 derivative, 2 deconvolution, 4 template fit).
inline constexpr char kAddedInReview = 8;

// "derivative", "deconvolution", "both" (derivative and deconvolution), "template fit",
// "derivative + template fit", "deconvolution + template fit", "all three", or "added".
const char* methodName(char foundBy);

// The companion's file for the event table `tableFile`.
ResultFile methodTableFile(const ResultFile& tableFile);

// The text: a header line "event", "time (ms)", "found by", then one line per event (rows
// 1..count) with the methodName of the methods that found it; then, when the deconvolution or the
// template fit ran, an empty line and the threshold lines (the table's detectorNote).

// The method of each line of a companion's text, by time (ms), in the order of the lines; lines
// that do not parse are skipped.
struct FoundAt {
    float timeMs = 0.0f;
    char foundBy = 0;
};
std::vector<FoundAt> parseMethodTable(const std::string& text);
std::string methodTableText(const EventTable& table, int count);

// Writes the companion of `tableFile`; false when it could not be written (reported by `host`).
bool exportMethodTable(const ResultFile& tableFile, const EventTable& table, int count, Host& host);

}  // namespace mv

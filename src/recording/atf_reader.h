// Axon Text Files (ATF 1.0), the text export of Axon's programs: a line "ATF 1.0", a line with
// the count of optional header records and the count of data columns, the records ("Key=Value",
// quoted), a line of column titles, then one row of values per sample time, separated by tabs
// (or by commas where a line holds no tab).
//
// The first column is the time; the analysed columns are those of the first signal: with a
// "Signals=" record, every column of the signal that the second column belongs to (one per
// sweep); without one, every column titled "Trace #..." when the second is, else the second
// alone. Each analysed column is a sweep. Numbers are read with a decimal point whatever the
// locale; a unit in a title's parentheses scales the values to pA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/stored_samples.h"

namespace mv {

struct AtfTable {
    std::vector<float> samples;  // sweep after sweep, in pA
    int64_t rows = 0;            // samples per sweep
    int64_t sweeps = 0;
    double intervalUs = 0.0;
    std::string unit;  // as the title names it
    double unitToPa = 1.0;
    std::string analysed;  // the analysed columns' titles
};

// Reads an ATF text. Returns true, or false with the reason in `reason` (a phrase that follows
// the file's name: "has no time column").
bool parseAtf(std::string_view text, AtfTable& table, std::string& reason);

// Opens `path` as an ATF file into `out`. Returns true, or false with the reason.
bool openAtf(const std::string& path, OpenedSource& out, std::string& reason);

}  // namespace mv

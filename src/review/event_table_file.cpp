/*
 * Turns the bytes of a tab-separated event table into event rows, and gives up at the first line
 * that does not fit. readEventTableFile loads the bytes and hands them to parseEventTable, which
 * checks the header line, fixes the number of cells from it and then converts row by row. Each row
 * is also compared with the one before it, so the rows returned are in time order, with equal
 * times let through only under a condition. An error names the line concerned, counted from 1,
 * once the header has been recognised.
 */
#include "review/event_table_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/c_number.h"

namespace mv {

namespace {

// A line break at the very end adds no extra line, and a carriage return before a break is
// dropped, so both line-ending styles give the same lines.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(bytes);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Empty cells are kept, so the count is one more than the number of tabs; an empty line gives one
// empty cell.
std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

// A number cell; an empty (or blank) cell is `missing`. False when the cell holds no number.
bool numberCell(const std::string& cell, float missing, float& out) {
    const auto first = cell.find_first_not_of(' ');
    if (first == std::string::npos) {
        out = missing;
        return true;
    }
    const char* end = nullptr;
    const double v = readDouble(cell.c_str() + first, &end);
    // Nothing was consumed, so there is no number here; `out` keeps its old value.
    if (end == cell.c_str() + first) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

// Binary mode keeps the bytes exactly as stored, without line-end translation. An empty file gives
// an empty string, which is different from nothing.
std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

std::optional<EventTableFile> parseEventTable(const std::string& bytes, std::string& error) {
    const std::vector<std::string> lines = splitLines(bytes);
    // Only the start of the second line is tested; the first line may hold anything.
    if (lines.size() < 2 || lines[1].rfind("\"Event #\"", 0) != 0) {
        error = "it is not an event table (no \"Event #\" header on its second line)";
        return std::nullopt;
    }
    EventTableFile file;
    file.bytes = bytes;
    // The header sets the cell count that each row must match; the 16-cell form is the one with
    // sweep columns.
    const std::size_t headers = splitCells(lines[1]).size();
    if (headers != 13 && headers != 16) {
        error = "line 2: " + std::to_string(headers) + " headers, 13 or 16 expected";
        return std::nullopt;
    }
    file.episodic = headers == 16;
    std::vector<std::string> previous;
    for (std::size_t n = 2; n < lines.size(); ++n) {
        // One empty line is accepted at the end of the file. An empty line elsewhere counts as one
        // cell and fails the check below.
        if (lines[n].empty() && n + 1 == lines.size()) break;
        const std::vector<std::string> c = splitCells(lines[n]);
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (c.size() != headers) {
            error = where + std::to_string(c.size()) + " cells, " + std::to_string(headers) +
                    " expected";
            return std::nullopt;
        }
        EventRow row;
        const auto timeStart = c[2].find_first_not_of(' ');
        const char* timeEnd = nullptr;
        // For a blank cell the text starts at 0 merely to have a valid pointer; the timeStart test
        // below then rejects the row.
        const char* timeText = c[2].c_str() + (timeStart == std::string::npos ? 0 : timeStart);
        const double seconds = readDouble(timeText, &timeEnd);
        bool ok = c[1].size() == 1 && c[1][0] >= '1' && c[1][0] <= '3';
        row.type = ok ? c[1][0] : '1';
        // The time must be a number followed by nothing but blanks. It is tested again as a float
        // in milliseconds, since a finite double can overflow there: 1e36 s would become 1e39 ms,
        // beyond the float range.
        ok = ok && timeStart != std::string::npos && timeEnd != timeText && seconds >= 0.0 &&
             std::isfinite(seconds) && std::isfinite(static_cast<float>(seconds * 1000.0)) &&
             std::string_view(timeEnd).find_first_not_of(' ') == std::string_view::npos;
        // Blank cells become -1 for the times, widths and charge, but 0 for the amplitude. Cells
        // 9, 11 and 12 are not stored in the row; they count only in the comparison with the
        // previous row.
        ok = ok && numberCell(c[4], -1.0f, row.riseTimeMs) &&
             numberCell(c[5], -1.0f, row.width25Ms) && numberCell(c[6], -1.0f, row.halfWidthMs) &&
             numberCell(c[7], -1.0f, row.width90Ms) && numberCell(c[8], 0.0f, row.amplitudePa) &&
             numberCell(c[10], -1.0f, row.chargePaMs);
        if (!ok) {
            error = where + "not an event row";
            return std::nullopt;
        }
        row.timeMs = static_cast<float>(seconds * 1000.0);
        if (!file.rows.empty()) {
            const float before = file.rows.back().timeMs;
            // Times as printed may tie for events closer than the print shows; an interval
            // cell that says otherwise marks an edited time.
            float interval = 0.0f;
            // A blank interval cell reads as 0 and so allows the tie. An interval of 0.0004 allows
            // it too, while 0.5 beside an equal time is refused.
            const bool tieShown = numberCell(c[3], 0.0f, interval) && interval < 1e-3f;
            if (row.timeMs < before || (row.timeMs == before && !tieShown)) {
                error =
                    where + "time " + std::string(timeText) + " s is not after the previous row's";
                return std::nullopt;
            }
            // The first cell is left out, so a row copied under another event number is still
            // caught. Both rows have passed the cell count, so the ranges are equally long.
            if (std::equal(c.begin() + 1, c.end(), previous.begin() + 1)) {
                error = where + "repeats the row before it";
                return std::nullopt;
            }
        }
        // Set together with the stored row, so `previous` is filled whenever the comparison above
        // runs.
        previous = c;
        file.rows.push_back(row);
    }
    return file;
}

std::optional<EventTableFile> readEventTableFile(const std::string& path, std::string& error) {
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        error = "cannot be read";
        return std::nullopt;
    }
    return parseEventTable(*bytes, error);
}

}  // namespace mv

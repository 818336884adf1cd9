/*
 * Turns the decisions of a review into tab-separated text and back. decisionsOf collects them from
 * the model, decisionsText writes them under the fixed header, and parseDecisions refuses the
 * whole text at the first bad line. Nothing here opens a file or keeps state; the caller moves the
 * bytes.
 */
#include "review/decisions_file.h"

#include <ctime>
#include <sstream>

#include "base/c_number.h"
#include "base/path_names.h"

namespace mv {

std::vector<Decision> decisionsOf(const ReviewModel& model) {
    std::vector<Decision> out;
    for (const ReviewEvent& e : model.events()) {
        // An added event is kept whatever its status, while a detected one is kept only once
        // decided.
        if (!e.added && e.status == EventStatus::detected) continue;
        out.push_back({static_cast<double>(e.row.timeMs) / 1000.0, e.status, e.added, e.decidedAt});
    }
    return out;
}

std::string decisionsText(const std::vector<Decision>& decisions) {
    std::string text = std::string(kDecisionsHeader) + "\n";
    for (const Decision& d : decisions) {
        text += printF(d.timeS, 6) + "\t" + statusName(d.status) + "\t" +
                (d.added ? "added" : "detected") + "\t" + d.decidedAt + "\n";
    }
    return text;
}

std::optional<std::vector<Decision>> parseDecisions(const std::string& bytes, std::string& error) {
    std::istringstream in(bytes);
    std::string line;
    std::vector<Decision> out;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // getline cuts at LF only, so the CR of a CR LF ending would otherwise stay in the last
        // cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "line " + std::to_string(n) + ": ";
        if (n == 1) {
            if (line != kDecisionsHeader) {
                error = where +
                        "the header \"event time (s)<TAB>status<TAB>origin<TAB>decided\" "
                        "is missing";
                return std::nullopt;
            }
            continue;
        }
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, '\t')) cells.push_back(cell);
        // getline yields no cell after a final tab; without this, a line with an empty decision
        // time would count three cells instead of four.
        if (line.back() == '\t') cells.emplace_back();
        if (cells.size() != 4) {
            error = where + std::to_string(cells.size()) + " cells, 4 expected";
            return std::nullopt;
        }
        Decision d;
        const char* end = nullptr;
        d.timeS = readDouble(cells[0].c_str(), &end);
        // The end test refuses trailing text such as "1.5s"; the negated comparison refuses NaN
        // along with negative times.
        if (cells[0].empty() || *end != '\0' || !(d.timeS >= 0.0)) {
            error = where + "\"" + cells[0] + "\" is not an event time";
            return std::nullopt;
        }
        const std::optional<EventStatus> status = statusNamed(cells[1]);
        if (!status || *status == EventStatus::detected) {
            error = where + "\"" + cells[1] + "\" is not a decision (accepted, rejected, added)";
            return std::nullopt;
        }
        d.status = *status;
        if (cells[2] != "added" && cells[2] != "detected") {
            error = where + "\"" + cells[2] + "\" is neither added nor detected";
            return std::nullopt;
        }
        d.added = cells[2] == "added";
        // The reverse is allowed: an added event may be accepted or rejected.
        if (d.status == EventStatus::added && !d.added) {
            error = where + "a detected event cannot have the status added";
            return std::nullopt;
        }
        d.decidedAt = cells[3];
        out.push_back(d);
    }
    // Only empty input has no lines; a header alone gives an empty list without an error.
    if (n == 0) {
        error = "the file is empty";
        return std::nullopt;
    }
    return out;
}

std::string decisionsPath(const std::string& eventTablePath) {
    std::string base = eventTablePath;
    const auto dot = base.rfind('.');
    // A dot in a directory name does not count: "/data.1/cell" becomes "/data.1/cell_review.tsv".
    if (dot != std::string::npos && dot >= fileNameStart(base)) base.resize(dot);
    return base + "_review.tsv";
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // Fills the local utc, not the buffer gmtime shares between callers.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace mv

/*
 * Writes a companion to the event table that tells which detection method found each event, and
 * reads such text back. methodName is the shared vocabulary: methodTableText prints its words and
 * parseMethodTable finds the code by comparing against them. Changing a word therefore stops
 * tables written earlier from being read.
 */
#include "output/method_table.h"

#include "base/c_number.h"
#include "output/output_file.h"

namespace mv {

namespace {}  // namespace

// Codes 1 to 7 are sums of 1 (derivative), 2 (deconvolution) and 4 (template fit), so 5 is
// derivative + template fit. Any other code, apart from kAddedInReview, reads as derivative.
const char* methodName(char foundBy) {
    switch (foundBy) {
        case 2:
            return "deconvolution";
        case 3:
            return "both";
        case 4:
            return "template fit";
        case 5:
            return "derivative + template fit";
        case 6:
            return "deconvolution + template fit";
        case 7:
            return "all three";
        case kAddedInReview:
            return "added";
        default:
            return "derivative";
    }
}

namespace {

std::string withoutExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "runs.v2/cell" is returned whole, while
    // "out/cell.txt" becomes "out/cell".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

ResultFile methodTableFile(const ResultFile& tableFile) {
    ResultFile file = tableFile;
    file.name = withoutExtension(tableFile.name) + "_methods.tsv";
    file.path = withoutExtension(tableFile.path) + "_methods.tsv";
    return file;
}

std::string methodTableText(const EventTable& table, int count) {
    std::string text = "event\ttime (ms)\tfound by\n";
    for (int i = 1; i <= count; ++i) {
        const auto r = static_cast<std::size_t>(i);
        // exportRowCount does not look at the size of `foundBy`, so it is checked here; rows
        // beyond it count as found by the derivative.
        const char by = r < table.foundBy.size() ? table.foundBy[r] : 1;
        text +=
            std::to_string(i) + "\t" + printF(table.timeMs[r], 2) + "\t" + methodName(by) + "\n";
    }
    if (!table.detectorNote.empty()) text += "\n" + table.detectorNote + "\n";
    return text;
}

std::vector<FoundAt> parseMethodTable(const std::string& text) {
    std::vector<FoundAt> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        // Blank lines and notes without two tabs drop out here; the header has two tabs and drops
        // out below, where its time cell yields no number.
        if (tab2 == std::string::npos) continue;
        const std::string time = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string name = line.substr(tab2 + 1);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        const char* used = nullptr;
        // Times come back as printed, with two decimals, so 1234.567 ms returns as 1234.57 and
        // should not be matched for equality with the table.
        const double t = readDouble(time.c_str(), &used);
        if (used == time.c_str()) continue;
        for (const char by :
             {char(1), char(2), char(3), char(4), char(5), char(6), char(7), kAddedInReview}) {
            if (name == methodName(by)) out.push_back({static_cast<float>(t), by});
        }
    }
    return out;
}

bool exportMethodTable(const ResultFile& tableFile, const EventTable& table, int count,
                       Host& host) {
    std::optional<OutputFile> file = openOutputText(methodTableFile(tableFile), host);
    if (!file) return false;
    writeText(*file, methodTableText(table, count));
    return finishOutputFile(*file, host);
}

}  // namespace mv

/*
 * Builds the sentence that ends a batch from its outcome and the list of files asked for. Counts
 * come from the outcome, the place of the results from the file list, and optional parts are added
 * when their count is above zero.
 */
#include "app/console/batch_summary.h"

#include <filesystem>

namespace mv {

namespace {

std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string whereResults(const std::vector<std::string>& files,
                         const std::string& outputDirectory) {
    if (!outputDirectory.empty()) return outputDirectory;
    std::string folder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string parent = std::filesystem::path(files[i]).parent_path().string();
        if (parent.empty()) parent = ".";
        // Folders are compared as text, with "." standing in for a bare name: a.abf and ./b.abf
        // agree, but two spellings of one folder do not.
        if (i == 0) {
            folder = parent;
        } else if (parent != folder) {
            return "beside each recording";
        }
    }
    return folder;
}

}  // namespace

std::string closingLine(const BatchOutcome& outcome, const std::vector<std::string>& files,
                        const std::string& outputDirectory) {
    int analysed = 0;
    long events = 0;
    for (const FileOutcome& file : outcome.files) {
        // A recording with a missing result file adds neither to the analysed count nor to the
        // events.
        if (file.result == 0 || file.report.cancelled || file.report.outputFailed) continue;
        ++analysed;
        events += file.report.events;
    }
    std::string line = counted(analysed, "recording", "recordings") + " analysed, " +
                       std::to_string(outcome.failed) + " failed";
    if (outcome.cancelled > 0) line += ", " + std::to_string(outcome.cancelled) + " cancelled";
    // Five files and three outcomes give "2 not run". The test also keeps the unsigned subtraction
    // from wrapping.
    if (outcome.files.size() < files.size()) {
        line += ", " + std::to_string(files.size() - outcome.files.size()) + " not run";
    }
    line += ", " + counted(events, "event", "events") + "; results in " +
            whereResults(files, outputDirectory);
    if (outcome.resultNames.renamed > 0) {
        line += " (" + counted(outcome.resultNames.renamed, "result file", "result files") +
                " renamed so that no recording's results replace another's)";
    }
    return line;
}

}  // namespace mv

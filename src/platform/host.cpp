/*
 * Passes messages and file problems to the Host it is given, choosing little more than the
 * caption; the host decides how they appear. Plain texts go through showMessage, file problems
 * through showFileProblem, whose default falls back on showMessage. The functions returning
 * strings touch no host.
 */
#include "platform/host.h"

#include <algorithm>
#include <cstdio>

namespace mv {

void StderrHost::showMessage(const std::string& caption, const std::string& text) {
    std::string line = caption + ": " + text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The text is an argument, not the format, so percent signs in it print as they are.
    std::fprintf(stderr, "%s\n", line.c_str());
}

void errorBox(Host& host, const std::string& text) {
    host.showMessage("Error", text);
}

void exitBox(Host& host, const std::string& text) {
    host.showMessage("Exiting on error", text);
}

std::string failureReasonOf(const std::vector<FileProblem>& problems, const std::string& dataFile) {
    // Kinds form the outer loop so that an error listed after a notAnalysed entry still wins;
    // warnings are passed over.
    for (auto kind : {FileProblem::Kind::error, FileProblem::Kind::notAnalysed}) {
        for (const FileProblem& problem : problems) {
            if (problem.kind != kind) continue;
            std::string reason = problem.reason;
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
                reason.pop_back();
            }
            // Breaks left inside become blanks one for one: "a\r\nb\n" ends as "a", two blanks,
            // "b".
            std::replace(reason.begin(), reason.end(), '\r', ' ');
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            if (!problem.file.empty() && problem.file != dataFile)
                reason = problem.file + " " + reason;
            return reason;
        }
    }
    return {};
}

void fileErrorBox(Host& host, const std::string& text, const FileProblem& problem) {
    host.showFileProblem("Error", text, problem);
}

void fileExitBox(Host& host, const std::string& text, const FileProblem& problem) {
    host.showFileProblem("Exiting on error", text, problem);
}

void fileWarningBox(Host& host, const std::string& text, const FileProblem& problem) {
    host.showFileProblem("MORVELAN", text, problem);
}

void warningBox(Host& host, const std::string& format, const std::string& name) {
    const std::string filled = name.empty() ? "(untitled)" : name;
    std::string text;
    const auto at = format.find("%s");
    if (at == std::string::npos) {
        text = format;
    } else {
        // Only the first %s is filled, by splicing rather than printf, so a percent sign in the
        // name stays literal.
        text = format.substr(0, at) + filled + format.substr(at + 2);
    }
    host.showMessage("MORVELAN", text);
}

std::string windowTitle(const std::string& name, bool done) {
    return "MORVELAN - " + (name.empty() ? std::string("(untitled)") : name) +
           (done ? "->Done" : "");
}

}  // namespace mv

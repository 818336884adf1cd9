/*
 * Turns the callbacks of a run into lines on one output stream. Problems and notes collect while a
 * recording runs; endFile writes them and empties both lists, so failureReason has to be asked
 * before it. Progress goes straight to the stream instead, as a redrawn bar or as phase lines. An
 * unfinished bar line is remembered in barShown_ and ended before messages and problems are
 * written.
 */
#include "app/console/console_host.h"

#include <algorithm>

#include "base/path_names.h"
#include "platform/progress_state.h"

namespace mv {

namespace {

// Trailing line ends are dropped first, so they do not turn into blanks at the end; inner ones
// become spaces, and "a\r\nb" keeps two.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// "morvelan: FILE: reason", FILE being the recording the problem came up with; a result file
// concerned is named in front of the reason.
std::string problemLine(const std::string& dataFile, const FileProblem& problem) {
    std::string line = "morvelan: " + dataFile + ": ";
    if (problem.kind == FileProblem::Kind::warning) line += "warning: ";
    if (!problem.file.empty() && problem.file != dataFile) line += problem.file + " ";
    return line + oneLine(problem.reason);
}

}  // namespace

void ConsoleHost::showFileProblem(const std::string&, const std::string&,
                                  const FileProblem& problem) {
    problems_.push_back(problem);
}

bool ConsoleHost::askRetryFile(const std::string&, const std::string&, const FileProblem& problem) {
    problems_.push_back(problem);
    return false;
}

std::string ConsoleHost::failureReason(const std::string& dataFile) const {
    return failureReasonOf(problems_, dataFile);
}

void ConsoleHost::fileNote(const std::string& dataFile, const std::string& text) {
    if (!quiet_) notes_.push_back("morvelan: " + dataFile + ": " + oneLine(text));
}

void ConsoleHost::endFile(const std::string& dataFile) {
    finishLine();
    for (const std::string& note : notes_) std::fprintf(out_, "%s\n", note.c_str());
    notes_.clear();
    bool failed = false;
    for (const FileProblem& problem : problems_) {
        if (problem.kind == FileProblem::Kind::error) {
            // Later errors are skipped, but the loop goes on, because warnings after the first
            // error must still be said.
            if (failed) continue;
            failed = true;
        } else if (problem.kind == FileProblem::Kind::notAnalysed) {
            // Held back until the whole list has been seen: an error may come later, and then this
            // entry is not said at all.
            continue;
        }
        std::fprintf(out_, "%s\n", problemLine(dataFile, problem).c_str());
    }
    // Without an error, the first notAnalysed entry gives the reason, and the break drops the
    // others.
    if (!failed) {
        for (const FileProblem& problem : problems_) {
            if (problem.kind != FileProblem::Kind::notAnalysed) continue;
            std::fprintf(out_, "%s\n", problemLine(dataFile, problem).c_str());
            break;
        }
    }
    problems_.clear();
    std::fflush(out_);
}

void ConsoleHost::flushProblems() {
    finishLine();
    for (const std::string& note : notes_) std::fprintf(out_, "%s\n", note.c_str());
    notes_.clear();
    for (const FileProblem& problem : problems_) {
        // The problem's own file is passed as the recording, so problemLine names it once. Nothing
        // is filtered here, unlike in endFile, since the entries need not stem from one failure.
        std::fprintf(out_, "%s\n", problemLine(problem.file, problem).c_str());
    }
    problems_.clear();
    std::fflush(out_);
}

void ConsoleHost::finishLine() {
    if (barShown_) {
        std::fputc('\n', out_);
        barShown_ = false;
    }
}

void ConsoleHost::showMessage(const std::string& caption, const std::string& text) {
    finishLine();
    std::fprintf(out_, "%s: %s\n", caption.c_str(), oneLine(text).c_str());
    std::fflush(out_);
}

void ConsoleHost::showRecording(const std::string& path, bool done) {
    const std::string name = afterLastSeparator(path);
    if (done) {
        if (!quiet_ && !terminal_) std::fprintf(out_, "%s: done\n", name.c_str());
        return;
    }
    // Forgetting the phase makes the next recording print its first phase even when the text
    // equals the last one printed for the previous recording.
    if (name != file_) phase_.clear();
    file_ = name;
}

void ConsoleHost::drawProgress(const ProgressState& progress) {
    if (quiet_) return;
    if (!terminal_) {
        if (progress.phaseText != phase_) {
            phase_ = progress.phaseText;
            std::fprintf(out_, "%s: %s\n", file_.c_str(), phase_.c_str());
            std::fflush(out_);
        }
        return;
    }
    constexpr int kBar = 24;
    const int percent = std::clamp(progress.percent, 0, 100);
    // Integer division rounds down: 50 % fills 12 of 24 cells and 99 % fills 23, so the bar is
    // full at 100 % and not before.
    const int filled = percent * kBar / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBar - filled), ' ');
    // The carriage return and the erase sequence redraw the same line without leftovers of a
    // longer text. No newline is written, hence the flush and barShown_ below.
    std::fprintf(out_, "\r\033[K%s: %s [%s] %3d %% %s", file_.c_str(), progress.phaseText.c_str(),
                 bar.c_str(), percent, oneLine(progress.statusText).c_str());
    std::fflush(out_);
    barShown_ = true;
}

}  // namespace mv

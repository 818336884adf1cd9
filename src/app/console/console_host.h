// The console's host: message boxes become "Caption: text" lines on standard error and never
// wait; progress is a one-line bar on a terminal, a line per file and phase otherwise.
//
// Problems with files are kept until the recording's run ends and then said on standard error,
// also with --quiet: one line for the recording's first error ("morvelan: FILE: reason"; the
// follow-ups of the same failure are dropped), one line per warning.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"

namespace mv {

struct ConsoleHost : Host {
    ConsoleHost(std::FILE* out, bool terminal, bool quiet)
        : out_(out), terminal_(terminal), quiet_(quiet) {}

    void showMessage(const std::string& caption, const std::string& text) override;
    void drawProgress(const ProgressState& progress) override;
    void showRecording(const std::string& path, bool done) override;
    void showFileProblem(const std::string& caption, const std::string& text,
                         const FileProblem& problem) override;
    // Never waits: the problem is kept and the answer is "give up".
    bool askRetryFile(const std::string& caption, const std::string& text,
                      const FileProblem& problem) override;
    // Kept and said with the file's problems, unless quiet.
    void fileNote(const std::string& dataFile, const std::string& text) override;
    // The first error kept for the run of `dataFile`, as endFile would say it after the file's
    // name (empty when none is kept).
    std::string failureReason(const std::string& dataFile) const;
    // Says the problems kept for the run of the recording `dataFile`.
    void endFile(const std::string& dataFile);
    // Says problems kept outside a recording's run, each naming its own file.
    void flushProblems();
    // Ends a bar line in progress, so that what follows starts on a line of its own.
    void finishLine();

  private:
    std::FILE* out_;
    bool terminal_;
    bool quiet_;
    bool barShown_ = false;
    std::string file_;
    std::string phase_;
    std::vector<FileProblem> problems_;
    std::vector<std::string> notes_;
};

}  // namespace mv

// The console's host: message boxes become "Caption: text" lines on standard error and never
// wait; progress is a one-line bar on a terminal, a line per file and phase otherwise.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host.h"

namespace mv {

struct ConsoleHost : Host {
    ConsoleHost(std::FILE* out, bool terminal, bool quiet)
        : out_(out), terminal_(terminal), quiet_(quiet) {}

    void showMessage(const std::string& caption, const std::string& text) override;
    void drawProgress(const ProgressState& progress) override;
    void setTitle(const std::string& title) override;
    // Ends a bar line in progress, so that what follows starts on a line of its own.
    void finishLine();

  private:
    std::FILE* out_;
    bool terminal_;
    bool quiet_;
    bool barShown_ = false;
    std::string file_;
    std::string phase_;
};

}  // namespace mv

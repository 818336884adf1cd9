#include "platform/host.h"

#include <atomic>
#include <cstdio>

namespace mv {

namespace {

// Console form of a message box: "Caption: text" on standard error, never waiting.
struct ConsoleHost : Host {
    void showMessage(const std::string& caption, const std::string& text) override {
        std::string line = caption + ": " + text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::fprintf(stderr, "%s\n", line.c_str());
    }
};

// The host the code outside a run reports through: attached by the program before a batch
// starts and detached after it has been joined, so a worker never sees it change.
ConsoleHost gConsoleHost;
std::atomic<Host*> gHost{&gConsoleHost};

}  // namespace

Host* setHost(Host* h) {
    return gHost.exchange(h ? h : &gConsoleHost);
}

Host& host() {
    return *gHost.load();
}

void errorBox(Host& h, const std::string& text) {
    h.showMessage("Error", text);
}

void errorBox(const std::string& text) {
    errorBox(host(), text);
}

void exitBox(const std::string& text) {
    host().showMessage("Exiting on error", text);
}

void fileErrorBox(const std::string& text, const FileProblem& problem) {
    host().showFileProblem("Error", text, problem);
}

void fileExitBox(const std::string& text, const FileProblem& problem) {
    host().showFileProblem("Exiting on error", text, problem);
}

void fileWarningBox(const std::string& text, const FileProblem& problem) {
    host().showFileProblem("MORVELAN", text, problem);
}

void warningBox(const std::string& format, const std::string& name) {
    const std::string filled = name.empty() ? "(untitled)" : name;
    std::string text;
    const auto at = format.find("%s");
    if (at == std::string::npos) {
        text = format;
    } else {
        text = format.substr(0, at) + filled + format.substr(at + 2);
    }
    host().showMessage("MORVELAN", text);
}

void DrawProgress(ProgressState& progress) {
    host().drawProgress(progress);
}

void updateTitle(Host& h, const std::string& name) {
    h.setTitle("MORVELAN - " + (name.empty() ? std::string("(untitled)") : name));
}

void updateTitle(const std::string& name) {
    updateTitle(host(), name);
}

}  // namespace mv

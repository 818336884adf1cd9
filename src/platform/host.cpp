#include "platform/host.h"

#include <cstdio>

namespace mv {

void StderrHost::showMessage(const std::string& caption, const std::string& text) {
    std::string line = caption + ": " + text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::fprintf(stderr, "%s\n", line.c_str());
}

void errorBox(Host& host, const std::string& text) {
    host.showMessage("Error", text);
}

void exitBox(Host& host, const std::string& text) {
    host.showMessage("Exiting on error", text);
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
        text = format.substr(0, at) + filled + format.substr(at + 2);
    }
    host.showMessage("MORVELAN", text);
}

void updateTitle(Host& host, const std::string& name) {
    host.setTitle("MORVELAN - " + (name.empty() ? std::string("(untitled)") : name));
}

}  // namespace mv

// A host that records every message instead of showing it; a test hands it to the code it calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/progress_state.h"

namespace mv::test {

struct Message {
    std::string caption;
    std::string text;
};

// What the progress display was given at one DrawProgress call.
struct ProgressShown {
    std::string phase;
    std::string status;
    int percent = 0;
};

struct RecordingHost : Host {
    RecordingHost() = default;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void showMessage(const std::string& caption, const std::string& text) override {
        messages.push_back({caption, text});
    }
    void beep() override { ++beeps; }
    // Records the question like a message; says "try again" while `retriesAllowed` lasts.
    bool askRetry(const std::string& caption, const std::string& text) override {
        messages.push_back({caption, text});
        if (beforeRetry) beforeRetry();
        if (retriesAllowed <= 0) return false;
        --retriesAllowed;
        return true;
    }
    void drawProgress(const ProgressState& progress) override {
        shown.push_back({progress.phaseText, progress.statusText, progress.percent});
        if (onDraw) onDraw();
    }

    std::vector<Message> messages;
    int beeps = 0;
    int retriesAllowed = 0;
    std::function<void()> beforeRetry;  // runs when a retry is asked, before the answer
    std::vector<ProgressShown> shown;
    std::function<void()> onDraw;  // runs after each DrawProgress, e.g. to press Cancel
};

}  // namespace mv::test

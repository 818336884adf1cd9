// A host that records every message instead of showing it, attached for the lifetime of the
// object.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace mv::test {

struct Message {
    std::string caption;
    std::string text;
};

struct RecordingHost : Host {
    RecordingHost() { previous_ = setHost(this); }
    ~RecordingHost() override { setHost(previous_); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void showMessage(const std::string& caption, const std::string& text) override {
        messages.push_back({caption, text});
    }
    void beep() override { ++beeps; }

    std::vector<Message> messages;
    int beeps = 0;

  private:
    Host* previous_ = nullptr;
};

}  // namespace mv::test

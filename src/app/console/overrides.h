// The console's --set overrides: "LABEL=VALUE" as in a parameter file, but each number (and a
// frame list, once the recording's frames are known) checked as the parameter dialog checks a
// typed value.
#pragma once

#include <string>

#include "params/dialog_descriptor.h"

namespace mv {

enum class FrameListCheck {
    later,  // the recording's frames are not known yet: the list is stored as a file would
    now,    // the "Frames" row holds the recording's range: the list is checked against it
};

// Applies one override to the rows of `dialog`. Returns an empty string on success, otherwise
// the reason for the usage error: a missing '=', an unknown label, or the dialog's report for a
// refused value (its line break made a blank), each naming the override. An empty value
// changes nothing; yes/no, on/off, choice and plain text rows are stored as a file stores them.
std::string applyOverride(const DialogSpec& dialog, const std::string& item, FrameListCheck frames);

}  // namespace mv

// The injection check of a recording: analyse it, build its own average event, inject events of
// that shape into a temporary copy, analyse the copy the same way and score what was found.
#pragma once

#include <cstdint>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "quality/validation_report.h"

namespace mv {

inline constexpr int kValidationBins = 8;
inline constexpr int kEventsPerBin = 50;

struct ValidationOptions {
    int events = 0;  // 0: kEventsPerBin per bin
    uint32_t seed = 1;
};

// The user's file is only read; the copy lives in a fresh directory under the system's temporary
// directory, removed before returning. False with `error` saying what is missing when the file
// cannot be read, is shorter than 10 s, has no quiet stretch, or has room for fewer than 10
// injected events per bin. The reader's own reports go to `host`.
bool validateRecording(const DetectParams& inEffect, const std::string& path,
                       const ValidationOptions& options, ValidationResult& out, std::string& error,
                       Host& host);

}  // namespace mv

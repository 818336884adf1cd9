// What the reader decides about a file, as "key: value" lines (the console's --info).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "params/detect_params.h"

namespace mv {

// Examines `path` as a batch does (examineRecording) with a copy of `params` (so nothing of the
// caller's changes and no file stays open) and returns the lines: file version, operation mode,
// channels, analysed channel, sample interval, frame length and count, episodic frames, units,
// scale and shift, data format and offset, samples. On failure returns false with the message
// the run would show, on one line, in `error`. Messages are kept from the host meanwhile.
bool describeRecording(const DetectParams& params, const std::string& path, std::string& text,
                       std::string& error);

// Describes each file in turn on `out` (a blank line between files); a file that cannot be read
// gives "morvelan: <message>" on `err`. Returns the exit status: 0, or 1 if any file failed.
int printRecordingInfo(const DetectParams& params, const std::vector<std::string>& paths,
                       std::FILE* out, std::FILE* err);

}  // namespace mv

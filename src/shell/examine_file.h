// What the shell does right after it has read a file's header for the user (the Open command's
// single file, each file of a batch): the "Frames" row's range follows the file.
#pragma once

#include <cstdint>
#include <string>

#include "params/detect_params.h"
#include "params/param_table.h"
#include "platform/host.h"

namespace mv {

// Gives the "Frames" row of `table` (rows `rows`) the range 1 .. frameCount; no-op without it.
void setFramesRange(ParamEntry* table, int rows, int32_t frameCount);

// The Open command's step for a single chosen file: examineRecording (frame length, frame list
// 1..N), fileInfoLoaded = 1 (also when the header cannot be read), autoScaleMode = 'T', and the
// "Frames" row's range 1 .. lastFrame (the file's frame count, or the range left from before
// when it cannot be read). Returns 1 when the header was read; `host` shows the failure.
int examineFile(DetectParams& params, ParamEntry* table, int rows, const std::string& path,
                Host& host);

}  // namespace mv

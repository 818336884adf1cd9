// The console's run of one recording, done as the Open command's single file: the header is read
// with the parameters as the command line set them, and the frame list and scaling mode the
// command line chose survive it.
#pragma once

#include <string>
#include <vector>

#include "app/console/program.h"

namespace mv {

// Reads the header of `path` into the program's record (examineFile: geometry, frame list 1..N,
// scaling 'T'), then applies again those of `overrides` ("LABEL=VALUE", labels already known to
// be valid) that set the frame list or the scaling mode, the frame list checked against the
// recording's frames. Returns the reason when a frame list is refused (a usage error), else an
// empty string. A header that cannot be read is reported through `host`. Run afterwards with
// BatchSelection::singleFile.
std::string prepareSingleFile(Program& program, const std::string& path,
                              const std::vector<std::string>& overrides, Host& host);

}  // namespace mv

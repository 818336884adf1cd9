// Parser of the ABF 1.x file header into AbfHeader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recording/abf_header.h"

namespace mv {

// Fills `h` from the first `available` bytes of an ABF 1.x file of `fileBytes` bytes (the caller
// has checked the "ABF " signature and passes min(fileBytes, 6144) bytes). Fields are read at
// their byte offsets; for a 2048-byte header (version below 1.6) the telegraph arrays take their
// defaults and the autosample block's channel, if any. Sets headerBytes, fileBytes and
// dataSectionEnd. Checks only what the layout itself needs (header length, real format); the
// field values are checked by the reader. Returns 0 or an AbfError number. Allocates nothing.
int parseAbf1Header(const unsigned char* bytes, std::size_t available, int64_t fileBytes,
                    AbfHeader& h);

}  // namespace mv

// Cutting paths into directory and file name. Paths written by the Windows program use '\', so
// both separators are accepted.
#pragma once

#include <cstddef>
#include <string>

namespace mv {

// Position of the last '/' or '\' of `path`, or std::string::npos.
std::size_t lastPathSeparator(const std::string& path);

// The part of `path` after its last separator (the whole path when it has none).
std::string afterLastSeparator(const std::string& path);

// The part of `path` before its last separator; empty, with `*found` false, when it has none.
std::string beforeLastSeparator(const std::string& path, bool* found = nullptr);

// True when `name` ends as a recording's name does: ".abf", ".dat", ".nwb" or ".atf", all lower
// or all upper case (a name such as "cell.abf.bak" is not one).
bool isDataFileName(const std::string& name);

// Index of the first character of the file name component of `path` (after the last '/' or '\').
std::size_t fileNameStart(const std::string& path);

}  // namespace mv

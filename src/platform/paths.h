// Where the program keeps its files on this system, and the path cutting used by the file
// commands. Paths written by the Windows program use '\', so both separators are accepted.
#pragma once

#include <cstddef>
#include <string>

namespace mv {

// The user's home directory: $HOME, else the password database entry, else "." .
std::string homeDirectory();

// $XDG_CONFIG_HOME/morvelan when XDG_CONFIG_HOME is an absolute path, else ~/.config/morvelan.
std::string configDirectory();

// <configDirectory>/MORVELAN.ini, the settings file.
std::string settingsFilePath();

// ~/lab, where data files are looked for until the user picks another directory.
std::string defaultDataDirectory();

// ~/labparms, where parameter files are kept by default.
std::string defaultParamDirectory();

// Position of the last '/' or '\' of `path`, or std::string::npos.
std::size_t lastPathSeparator(const std::string& path);

// The part of `path` after its last separator (the whole path when it has none).
std::string afterLastSeparator(const std::string& path);

// The part of `path` before its last separator; empty, with `*found` false, when it has none.
std::string beforeLastSeparator(const std::string& path, bool* found = nullptr);

}  // namespace mv

// Where the program keeps its files on this system.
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

}  // namespace mv

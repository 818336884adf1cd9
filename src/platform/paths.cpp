/*
 * Builds default locations as strings, without creating or checking any directory. The environment
 * is read again on each call, and paths not set by XDG_CONFIG_HOME rest on homeDirectory.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace mv {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        return pw->pw_dir;
    }
    // With this last resort the derived paths follow the working directory, such as "./lab".
    return ".";
}

std::string configDirectory() {
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/morvelan";
    }
    return homeDirectory() + "/.config/morvelan";
}

std::string settingsFilePath() {
    return configDirectory() + "/MORVELAN.ini";
}

std::string defaultDataDirectory() {
    return homeDirectory() + "/lab";
}

std::string defaultParamDirectory() {
    return homeDirectory() + "/labparms";
}

}  // namespace mv

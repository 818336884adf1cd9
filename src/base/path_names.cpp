/*
 * Splits paths at the last separator, which all the cutting functions find through
 * lastPathSeparator, and recognises recording names by their ending.
 */
#include "base/path_names.h"

namespace mv {

std::size_t lastPathSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::string afterLastSeparator(const std::string& path) {
    const auto at = lastPathSeparator(path);
    // A path ending in a separator gives an empty name.
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string beforeLastSeparator(const std::string& path, bool* found) {
    const auto at = lastPathSeparator(path);
    // Tells "/a", whose directory part is empty, from "a", which has none.
    if (found) *found = at != std::string::npos;
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::size_t fileNameStart(const std::string& path) {
    const auto at = lastPathSeparator(path);
    return at == std::string::npos ? 0 : at + 1;
}

bool isDataFileName(const std::string& name) {
    for (const char* ending : {".abf", ".ABF", ".dat", ".DAT", ".nwb", ".NWB", ".atf", ".ATF"}) {
        if (name.ends_with(ending)) return true;
    }
    return false;
}

}  // namespace mv

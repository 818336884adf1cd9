/*
 * Works out a usable starting folder for the open dialog and turns its result into a batch
 * selection. Both parts work on path texts; the disk is asked only whether a folder exists.
 */
#include "app/gui/file_selection.h"

#include <filesystem>
#include <system_error>

#include "base/path_names.h"

namespace mv {

namespace {

bool isDirectory(const std::string& path) {
    // The overload with an error code does not throw, so an unreadable path simply counts as no
    // directory.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool hasExtension(const std::string& path) {
    const std::string name = afterLastSeparator(path);
    const auto dot = name.rfind('.');
    // A dot at the very end is no extension: "run." fails, "run.abf" passes.
    return dot != std::string::npos && dot + 1 < name.size();
}

}  // namespace

std::string nearestExistingDirectory(std::string directory) {
    // If only /data exists, "/data/old/x/" becomes "/data/old/x", then "/data/old", then "/data".
    // Each pass shortens the text or leaves the loop.
    while (!directory.empty() && !isDirectory(directory)) {
        if (directory.back() == '/' || directory.back() == '\\') directory.pop_back();
        if (directory.empty() || isDirectory(directory)) break;
        const std::size_t cut = lastPathSeparator(directory);
        if (cut == std::string::npos) break;
        // The root itself when the cut leaves nothing before the separator.
        directory.resize(cut == 0 ? 1 : cut);
    }
    return directory;
}

FileSelection selectionFromChoice(const std::vector<std::string>& chosen,
                                  std::string& dataDirectory) {
    FileSelection s;
    if (chosen.empty()) return s;
    if (chosen.size() == 1) {
        const std::string& path = chosen.front();
        s.title = afterLastSeparator(path);
        s.firstEntry = path;
        dataDirectory = path;
        // Without an extension the file list stays empty and the path itself remains the data
        // directory.
        if (hasExtension(path)) {
            s.files = chosen;
            s.singleFile = true;
            dataDirectory = beforeLastSeparator(path);
        }
        return s;
    }
    s.files = chosen;
    s.firstEntry = beforeLastSeparator(chosen.front());
    dataDirectory = s.firstEntry;
    return s;
}

}  // namespace mv

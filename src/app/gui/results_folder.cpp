/*
 * Works out which folders a batch writes into and tests a folder by really creating a file there,
 * so that the answer comes from the system itself.
 */
#include "app/gui/results_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace mv {

std::vector<std::string> resultFolders(const std::vector<std::string>& files,
                                       const std::string& resultsFolder) {
    if (!resultsFolder.empty()) return {resultsFolder};
    std::vector<std::string> folders;
    for (const std::string& file : files) {
        const std::filesystem::path parent = std::filesystem::path(file).parent_path();
        // A bare file name has an empty parent, which stands for the current directory.
        const std::string folder = parent.empty() ? std::string(1, '.') : parent.string();
        // A linear search keeps the order of the files: a/1, b/2, a/3 gives a, b.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::string folderWriteProblem(const std::string& folder, bool make) {
    std::error_code ec;
    if (!make && !std::filesystem::is_directory(folder, ec)) return {};
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    std::string probe = (std::filesystem::path(folder) / ".morvelan-XXXXXX").string();
    // mkstemp replaces the X's in place, so probe then holds the real name that unlink needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::generic_category().message(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

}  // namespace mv

#include "platform/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/path_names.h"

namespace mv {

namespace {

std::string resolvedPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return path;
    const std::filesystem::path p = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : p.string();
}

std::string folderOf(const std::string& path) {
    const std::size_t start = fileNameStart(path);
    return start == 0 ? "." : path.substr(0, start);
}

// The superuser passes every permission check; a file nobody may write is still refused.
bool writableBySomeone(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

void keepFile(KeptFiles& kept, const std::string& path, const std::string& what) {
    KeptFiles::Entry entry;
    entry.resolved = resolvedPath(path);
    entry.what = what;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        entry.exists = true;
        entry.device = st.st_dev;
        entry.inode = st.st_ino;
    }
    kept.entries.push_back(std::move(entry));
}

int outputProblem(const std::string& path) {
    if (path.empty()) return ENOENT;
    if (fileNameStart(path) == path.size()) return EISDIR;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (::access(path.c_str(), W_OK) != 0) return errno;
        if (!writableBySomeone(st)) return EACCES;
        if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            // A regular file is replaced in its folder; a device or pipe is written through.
            if (!S_ISREG(st.st_mode)) return 0;
        } else {
            return EINVAL;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string folder = folderOf(path);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return errno;
    if (!S_ISDIR(dir.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

namespace {

// Whether the file begins as a recording the program reads: an Axon Binary File's signature
// ("ABF " or "ABF2"), an HDF5 file's (NWB), or an Axon text file's "ATF" first line.
bool isRecordingFile(const std::string& path) {
    char head[8] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const std::size_t read = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static constexpr char kHdf5[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
    const std::size_t bom = read >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    return (read >= 4 && (std::memcmp(head, "ABF ", 4) == 0 || std::memcmp(head, "ABF2", 4) == 0)) ||
           (read == 8 && std::memcmp(head, kHdf5, 8) == 0) ||
           (read >= bom + 3 && std::memcmp(head + bom, "ATF", 3) == 0) ||
           (read >= bom + 4 && std::memcmp(head + bom, "\"ATF", 4) == 0);
}

}  // namespace

std::string outputRefusal(const std::string& path, const KeptFiles& kept) {
    if (path.empty()) return "no file name";
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const std::string resolved = resolvedPath(path);
    const auto device = static_cast<unsigned long long>(st.st_dev);
    const auto inode = static_cast<unsigned long long>(st.st_ino);
    for (const KeptFiles::Entry& entry : kept.entries) {
        if (entry.resolved == resolved) return entry.what;
        if (!exists || !entry.exists || entry.device != device || entry.inode != inode) continue;
        // An inode is reused once its file is replaced: the kept path must still be this file.
        struct stat now {};
        if (::stat(entry.resolved.c_str(), &now) == 0 &&
            static_cast<unsigned long long>(now.st_dev) == device &&
            static_cast<unsigned long long>(now.st_ino) == inode) {
            return entry.what;
        }
    }
    // A recording named by mistake (`--save-params cell.abf`) is never replaced, batch or not.
    if (exists && S_ISREG(st.st_mode) && isRecordingFile(path)) return kRecording;
    const int problem = outputProblem(path);
    if (problem == EINVAL) return "not a regular file, a device or a pipe";
    return problem == 0 ? std::string() : std::generic_category().message(problem);
}

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

}  // namespace mv

/*
 * Collects output in a temporary file beside the target and renames it over the target once the
 * bytes are on disk. createOutputFile chooses between this route and writing straight into a
 * device or pipe, marked by `through`, which the later steps test before they rename or unlink.
 * Writes record the first error and then do nothing, so callers can write on and learn the outcome
 * at the end. There a file is either renamed at once or moved into its OutputGroup, to be renamed
 * or removed with the others. A non-null stream marks a file as unfinished, and only then does its
 * destructor close it and remove the temporary.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "base/path_names.h"
#include "platform/host.h"
#include "platform/output_check.h"

namespace mv {

namespace {

// ".NAME.<pid>-<n>.tmp" beside `path`: hidden; with a random `n` and exclusive creation, unique
// among concurrent writers without a counter shared by the whole program.
std::string tempNameFor(const std::string& path, unsigned n) {
    // With process id 412 and n = 7, "/data/run.txt" becomes "/data/.run.txt.412-7.tmp". Staying
    // in the same directory matters because rename cannot cross file systems.
    const std::size_t start = fileNameStart(path);
    return path.substr(0, start) + "." + path.substr(start) + "." + std::to_string(getpid()) + "-" +
           std::to_string(n) + ".tmp";
}

std::string reason(int error) {
    return std::generic_category().message(error);
}

void keepError(OutputFile& file, int error) {
    // Later errors are usually consequences of the first, so they don't overwrite it. A failure
    // that left errno at 0 is stored as EIO, since 0 would read as success.
    if (file.error == 0) file.error = error != 0 ? error : EIO;
}

void reportWriteFailure(const OutputFile& file, Host& host) {
    fileErrorBox(
        host,
        "Error writing the output file: " + file.path + " (" + reason(file.error) +
            "). The file was not written.",
        {FileProblem::Kind::error, file.path, "could not be written (" + reason(file.error) + ")"});
}

// Flushes the file to disk and closes it, keeping the permission bits of the file it replaces.
void closeComplete(OutputFile& file) {
    // The order matters: fflush hands the buffered bytes to the system, and only then can
    // fdatasync put them on disk.
    if (std::fflush(file.stream) != 0) keepError(file, errno);
    const int fd = ::fileno(file.stream);
    // fchmod sets the bits exactly, unaffected by the umask. A mode of -1 leaves the new file with
    // the bits it was created with.
    if (file.error == 0 && file.mode >= 0 && ::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
        keepError(file, errno);
    }
    if (file.error == 0 && !file.through && ::fdatasync(fd) != 0) keepError(file, errno);
    // Runs even after an error, because the descriptor has to be released either way.
    if (std::fclose(file.stream) != 0) keepError(file, errno);
    file.stream = nullptr;
}

void syncDirectoryOf(const std::string& path) {
    const std::size_t start = fileNameStart(path);
    const std::string dir = start == 0 ? "." : path.substr(0, start);
    // A rename changes the directory, which syncing the file itself does not cover. Failure here
    // is ignored, as the file is already in place under its final name.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Completes a file of a group and hands it to the group; false (temporary file removed) when
// it could not be completed.
bool holdOutputFile(OutputFile& file) {
    OutputGroup* group = file.group;
    closeComplete(file);
    if (file.error != 0) {
        if (!file.through) ::unlink(file.tempPath.c_str());
        return false;
    }
    // The stream is already null, so from here on no OutputFile destructor removes the temporary
    // file; that is up to the group.
    group->held.push_back(std::move(file));
    return true;
}

// A device or a pipe is written through: renaming a file onto it would replace the node. A pipe
// is given a few seconds to be opened for reading, then refused (ENXIO) rather than waited for
// without end.
std::optional<OutputFile> openThrough(const std::string& path) {
    constexpr int kReaderWaits = 100;  // of 50 ms
    int fd = -1;
    for (int wait = 0; wait <= kReaderWaits; ++wait) {
        // Without O_NONBLOCK, opening a pipe that has no reader would block. With it the open
        // fails with ENXIO and is retried, for about 5 seconds in all (100 waits of 50 ms).
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || wait == kReaderWaits) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (fd < 0) return std::nullopt;
    const int flags = ::fcntl(fd, F_GETFL);
    // Back to blocking mode, so that a slow reader makes writes wait instead of failing with
    // EAGAIN.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        // close may change errno, which the caller reads for the reason.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return std::nullopt;
    }
    OutputFile file;
    file.path = path;
    file.targetPath = path;
    file.stream = stream;
    file.through = true;
    return file;
}

}  // namespace

// Taking the stream out of `other` passes on ownership. Otherwise the destructor of `other` would
// close the stream and delete the temporary file now in use here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path(std::move(other.path)),
      targetPath(std::move(other.targetPath)),
      tempPath(std::move(other.tempPath)),
      mode(other.mode),
      stream(std::exchange(other.stream, nullptr)),
      error(other.error),
      through(other.through),
      group(other.group) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // Must come before the members are overwritten, as it needs the old stream and tempPath to
        // clean up.
        abandonOutputFile(*this);
        path = std::move(other.path);
        targetPath = std::move(other.targetPath);
        tempPath = std::move(other.tempPath);
        mode = other.mode;
        stream = std::exchange(other.stream, nullptr);
        error = other.error;
        through = other.through;
        group = other.group;
    }
    return *this;
}

OutputFile::~OutputFile() {
    abandonOutputFile(*this);
}

std::optional<OutputFile> createOutputFile(const std::string& path) {
    if (path.empty() || fileNameStart(path) == path.size()) {
        errno = EISDIR;
        return std::nullopt;
    }
    struct stat node {};
    // stat follows links, so a link to a device or pipe is written through as well. Folders are
    // left to the check further down.
    if (::stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode)) {
        if (const int problem = outputProblem(path); problem != 0) {
            errno = problem;
            return std::nullopt;
        }
        return openThrough(path);
    }
    std::string target = path;
    std::error_code ec;
    // Renaming onto a symbolic link would replace the link itself, so the temporary file is placed
    // beside the resolved target instead.
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) {
            errno = ec.value();
            return std::nullopt;
        }
        target = resolved.string();
    }
    if (const int problem = outputProblem(target); problem != 0) {
        errno = problem;
        return std::nullopt;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = tempNameFor(target, entropy());
        // O_EXCL refuses a name that already exists, so another writer's file is never opened.
        // Only that case is worth a new random name; other errors end the attempt.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        std::FILE* stream = ::fdopen(fd, "wb");
        if (!stream) {
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return std::nullopt;
        }
        OutputFile file;
        file.path = path;
        file.targetPath = target;
        file.tempPath = temp;
        file.mode = exists ? static_cast<int>(old.st_mode & 07777) : -1;
        file.stream = stream;
        return file;
    }
    errno = EEXIST;
    return std::nullopt;
}

void writeBytes(OutputFile& file, const void* data, std::size_t size) {
    if (!file.stream || file.error != 0 || size == 0) return;
    if (std::fwrite(data, 1, size, file.stream) != size) keepError(file, errno);
}

void writeText(OutputFile& file, std::string_view text) {
    // "a\nb" goes out as "a", CR LF, "b". A '\r' in the text is passed on unchanged, so callers
    // should supply bare '\n' line ends.
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) {
            writeBytes(file, text.data() + from, text.size() - from);
            return;
        }
        writeBytes(file, text.data() + from, lf - from);
        writeBytes(file, "\r\n", 2);
        from = lf + 1;
    }
}

bool finishOutputFile(OutputFile& file, Host& host) {
    // A file already finished or abandoned has no stream, so a repeated call returns false without
    // showing a box.
    if (!file.stream) return false;
    if (file.group ? holdOutputFile(file) : commitOutputFile(file)) return true;
    reportWriteFailure(file, host);
    return false;
}

bool commitOutputGroup(OutputGroup& group, Host& host) {
    bool ok = true;
    // Files are renamed one after another, and a failed rename does not stop those that follow.
    for (OutputFile& file : group.held) {
        if (file.through) continue;
        if (std::rename(file.tempPath.c_str(), file.targetPath.c_str()) != 0) {
            keepError(file, errno);
            ::unlink(file.tempPath.c_str());
            reportWriteFailure(file, host);
            ok = false;
            continue;
        }
        syncDirectoryOf(file.targetPath);
    }
    // The held files have null streams, so clearing touches nothing on disk, and the group's
    // destructor then finds nothing to remove.
    group.held.clear();
    return ok;
}

void abandonOutputGroup(OutputGroup& group) {
    for (const OutputFile& file : group.held) {
        if (!file.through) ::unlink(file.tempPath.c_str());
    }
    group.held.clear();
}

OutputGroup::~OutputGroup() {
    abandonOutputGroup(*this);
}

bool commitOutputFile(OutputFile& file) {
    if (!file.stream) {
        keepError(file, EBADF);
        return false;
    }
    closeComplete(file);
    // Must return before the rename, because a file written through has no temporary path.
    if (file.through) return file.error == 0;
    if (file.error == 0 && std::rename(file.tempPath.c_str(), file.targetPath.c_str()) != 0) {
        keepError(file, errno);
    }
    if (file.error != 0) {
        ::unlink(file.tempPath.c_str());
        return false;
    }
    // Make the rename itself durable.
    syncDirectoryOf(file.targetPath);
    return true;
}

void abandonOutputFile(OutputFile& file) {
    // This test lets the destructor run after a successful commit without touching the file. For a
    // device or pipe only the stream is closed; bytes already sent stay sent.
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.through) ::unlink(file.tempPath.c_str());
}

}  // namespace mv

namespace mv {

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* reason) {
    std::optional<OutputFile> file = createOutputFile(path);
    if (file) {
        writeBytes(*file, bytes.data(), bytes.size());
        if (commitOutputFile(*file)) return true;
    }
    // Without a file the cause is still in errno from createOutputFile; otherwise it is the first
    // error kept in the file.
    if (reason) *reason = std::generic_category().message(file ? file->error : errno);
    return false;
}

}  // namespace mv

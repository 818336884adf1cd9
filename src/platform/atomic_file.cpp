#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "base/path_names.h"
#include "platform/host.h"

namespace mv {

namespace {

// ".NAME.<pid>-<n>.tmp" beside `path`: hidden; with a random `n` and exclusive creation, unique
// among concurrent writers without a counter shared by the whole program.
std::string tempNameFor(const std::string& path, unsigned n) {
    const std::size_t start = fileNameStart(path);
    return path.substr(0, start) + "." + path.substr(start) + "." + std::to_string(getpid()) + "-" +
           std::to_string(n) + ".tmp";
}

std::string reason(int error) {
    return std::generic_category().message(error);
}

void keepError(OutputFile& file, int error) {
    if (file.error == 0) file.error = error != 0 ? error : EIO;
}

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path(std::move(other.path)),
      targetPath(std::move(other.targetPath)),
      tempPath(std::move(other.tempPath)),
      mode(other.mode),
      stream(std::exchange(other.stream, nullptr)),
      error(other.error) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        abandonOutputFile(*this);
        path = std::move(other.path);
        targetPath = std::move(other.targetPath);
        tempPath = std::move(other.tempPath);
        mode = other.mode;
        stream = std::exchange(other.stream, nullptr);
        error = other.error;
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
    std::string target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) {
            errno = ec.value();
            return std::nullopt;
        }
        target = resolved.string();
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return std::nullopt;
    }
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = tempNameFor(target, entropy());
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
    if (!file.stream) return false;
    if (commitOutputFile(file)) return true;
    fileErrorBox(
        host,
        "Error writing the output file: " + file.path + " (" + reason(file.error) +
            "). The file was not written.",
        {FileProblem::Kind::error, file.path, "could not be written (" + reason(file.error) + ")"});
    return false;
}

bool commitOutputFile(OutputFile& file) {
    if (!file.stream) {
        keepError(file, EBADF);
        return false;
    }
    if (std::fflush(file.stream) != 0) keepError(file, errno);
    const int fd = ::fileno(file.stream);
    if (file.error == 0 && file.mode >= 0 && ::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
        keepError(file, errno);
    }
    if (file.error == 0 && ::fdatasync(fd) != 0) keepError(file, errno);
    if (std::fclose(file.stream) != 0) keepError(file, errno);
    file.stream = nullptr;
    if (file.error == 0 && std::rename(file.tempPath.c_str(), file.targetPath.c_str()) != 0) {
        keepError(file, errno);
    }
    if (file.error != 0) {
        ::unlink(file.tempPath.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::size_t start = fileNameStart(file.targetPath);
    const std::string dir = start == 0 ? "." : file.targetPath.substr(0, start);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void abandonOutputFile(OutputFile& file) {
    if (!file.stream) return;
    std::fclose(file.stream);
    file.stream = nullptr;
    ::unlink(file.tempPath.c_str());
}

}  // namespace mv

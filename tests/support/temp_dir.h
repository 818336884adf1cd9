// A fresh directory below the system's temporary directory, removed with its contents when the
// object goes out of scope.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <utility>

namespace mv::test {

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Whole content of a file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

// Width and height from a PNG file's IHDR chunk; 0 x 0 when it is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// Directory of the real recordings, or empty when they are not present (and then, with the
// environment variable CI=true, a test failure: CI always has them).
std::string testDataDir();

}  // namespace mv::test

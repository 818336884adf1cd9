/*
 * Gives tests a scratch directory and whole-file reading and writing, finds the stored recordings,
 * and reads image sizes from PNG headers.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace mv::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morvelan-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the path
    // is taken from it only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path, ec);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string testDataDir() {
    std::error_code ec;
    if (std::filesystem::is_directory(MORVELAN_TESTDATA_DIR, ec)) return MORVELAN_TESTDATA_DIR;
    // A user's clone without the recordings skips those tests; CI must have them.
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") {
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller still receives
        // the empty string.
        ADD_FAILURE() << "CI=true but the test recordings are missing: " << MORVELAN_TESTDATA_DIR;
    }
    return {};
}

std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
    const std::string b = readFileBytes(path);
    // The 24 bytes are the 8-byte signature, 4 of chunk length, 4 of chunk type, and 4 each for
    // width and height.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // Big-endian: 00 00 02 80 gives 640. The cast stops a signed char above 0x7F from setting
        // the higher bits.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

}  // namespace mv::test

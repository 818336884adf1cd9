/*
 * Saves what a run draws on the plot context as PNG files. The constructor prepares the directory,
 * leaves any complaint in error_ and attaches the canvas; the callback from frameShown then writes
 * the canvas out after a frame. The plot context and host are borrowed and must outlive the
 * object.
 */
#include "app/console/frame_pictures.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/path_names.h"
#include "platform/host.h"
#include "run/step_control.h"

namespace mv {

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

bool readSide(std::string_view text, int& value) {
    if (text.empty()) return false;
    // Requiring the parse to end at the end of the text refuses "800px", and also "800x600x2",
    // whose height part is "600x2".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= kMinSide &&
           value <= kMaxSide;
}

}  // namespace

bool parsePictureSize(std::string_view text, PictureSize& size) {
    const auto cut = text.find_first_of("xX");
    if (cut == std::string_view::npos) return false;
    // Filled in a local first, so a refused text leaves the caller's size untouched.
    PictureSize s;
    if (!readSide(text.substr(0, cut), s.width) || !readSide(text.substr(cut + 1), s.height)) {
        return false;
    }
    size = s;
    return true;
}

std::string framePicturePath(const std::string& dir, const std::string& path, int frameNumber) {
    std::string base = afterLastSeparator(path);
    // A dot in first place is no extension: ".abf" stays whole, while "cell.1.abf" becomes
    // "cell.1".
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    char number[16];
    // Frame 7 gives "_0007.png". The largest int needs 15 characters and the terminator, which
    // just fits.
    std::snprintf(number, sizeof number, "_%04d.png", frameNumber);
    std::string out = dir;
    if (!out.empty() && out.back() != '/') out += '/';
    out += base;
    out += number;
    return out;
}

FramePictures::FramePictures(std::string dir, PictureSize size, PlotContext& plot,
                             const DetectParams& params, Host& host)
    : dir_(std::move(dir)),
      plot_(plot),
      host_(host),
      canvas_(size.width, size.height),
      marks_(plot, params, reviewWait(host)) {
    // With an error code these calls report failure without throwing; the directory test that
    // follows decides, so an existing directory is fine.
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (!std::filesystem::is_directory(dir_, ec)) {
        error_ = "cannot create the picture directory " + dir_;
    } else if (::access(dir_.c_str(), W_OK) != 0) {
        error_ = "cannot write into the picture directory " + dir_;
    }
    setClientSize(plot_, size.width, size.height);
    attachCanvas(plot_, &canvas_);
}

FramePictures::~FramePictures() {
    // Runs before the members are destroyed, so the plot never points to a dead canvas.
    attachCanvas(plot_, nullptr);
}

FrameShown FramePictures::frameShown() {
    // The callback captures this and must not be called after the object is gone.
    return [this](const std::string& path, int frameNumber) {
        const std::string file = framePicturePath(dir_, path, frameNumber);
        if (canvas_.savePng(file)) {
            ++saved_;
            return;
        }
        if (failed_++ == 0) errorBox(host_, "Cannot write the frame picture " + file);
    };
}

}  // namespace mv

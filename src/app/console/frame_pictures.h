// Pictures of the frames a console run draws (--frames-png DIR, --png-size WxH): a raster canvas
// attached to the plot context, the live marks drawing over it, and one PNG per frame drawn with
// the sweep display on, saved after detection has drawn its marks as
// DIR/<recording name without extension>_<frame number, 4 digits>.png.
//
// Construct on the main thread before the batch starts: the canvas needs the Qt application
// object, which is created there. Saving runs on the batch's thread, one file per frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/qt/raster_canvas.h"
#include "plot/live_marks.h"
#include "plot/plot_context.h"
#include "run/run_file.h"

namespace mv {

struct PictureSize {
    int width = 1200;
    int height = 800;
};

// Reads "WxH" (or "WXH"), each side 64 .. 16384 pixels. False for anything else.
bool parsePictureSize(std::string_view text, PictureSize& size);

// DIR/<base>_<frame>.png for recording `path` (either separator; the extension is the part from
// the name's last '.'); the frame number has at least 4 digits.
std::string framePicturePath(const std::string& dir, const std::string& path, int frameNumber);

struct FramePictures {
    // Creates `dir` when it does not exist; `ok()` tells whether it is a writable directory.
    // The marks draw with `params`, the run's record, and review through `host`.
    FramePictures(std::string dir, PictureSize size, PlotContext& plot, const DetectParams& params,
                  Host& host);
    // Detaches the canvas from the plot context.
    ~FramePictures();
    FramePictures(const FramePictures&) = delete;
    FramePictures& operator=(const FramePictures&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    DetectMarks& marks() { return marks_; }
    // Saves the finished frame; the first failure is reported, later ones only counted.
    FrameShown frameShown();

    int saved() const { return saved_; }
    int failed() const { return failed_; }

  private:
    std::string dir_;
    PlotContext& plot_;
    Host& host_;
    RasterCanvas canvas_;
    LiveMarks marks_;
    std::string error_;
    int saved_ = 0;
    int failed_ = 0;
};

}  // namespace mv

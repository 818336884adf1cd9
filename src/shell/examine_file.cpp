/*
 * Prepares the parameter record and the "Frames" limits of the table for one newly examined
 * recording.
 */
#include "shell/examine_file.h"

#include "recording/frame_geometry.h"

namespace mv {

void setFramesRange(ParamEntry* table, int rows, int32_t frameCount) {
    const int row = findParamRow(table, rows, "Frames");
    if (row < 0) return;
    table[row].minValue = 1;
    table[row].maxValue = frameCount;
}

int examineFile(DetectParams& params, ParamEntry* table, int rows, const std::string& path,
                Host& host) {
    // Has to run before setFramesRange below, which takes its upper limit from the lastFrame left
    // here.
    const bool read = examineRecording(params, path, host).has_value();
    params.fileInfoLoaded = 1;
    params.autoScaleMode = 'T';
    setFramesRange(table, rows, params.lastFrame);
    return read ? 1 : 0;
}

}  // namespace mv

// The episode summary ('Z') and the two raster files ('W', 'R') of an episodic recording: the
// first stage of exportResults. Classifies every event into its episode and epoch on the way.
//
// Allocates only its line buffers; linear in events plus episodes (lastFrame).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "detect/event_table.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"

namespace mv {

enum class EpisodeStageResult {
    written,      // every file was written
    writeFailed,  // a file could not be written in full (reported); the export goes on
    notCreated,   // a file could not be created (reported): nothing more is written
};

// The files of the episode stage; a raster is used only when it is due.
struct EpisodeFiles {
    ResultFile summary;         // marker 'Z'
    ResultFile raster;          // 'W', with `rasterFile`
    ResultFile rasterEpisodes;  // 'R', with `rasterWithEpisodes`
};

// Writes the episode summary and, when `rasterFile` / `rasterWithEpisodes` are 'Y', the raster
// files, one line (two for 'R') per episode
// 0 .. frameCount - 1, and fills `eventEpisode` and `eventEpoch` for the table's rows. When any of
// the files cannot be created, none of them is put in place. Failures are reported through
// `host`.
EpisodeStageResult exportEpisodeSummary(const EpisodeFiles& files, const EventTable& table,
                                        std::span<int32_t> eventEpisode,
                                        std::span<int32_t> eventEpoch, const DetectParams& params,
                                        const FrameGeometry& geometry, Host& host);

}  // namespace mv

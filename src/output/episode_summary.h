// The episode summary ('Z') and the two raster files ('W', 'R') of an episodic recording: the
// first stage of exportResults. Classifies every event into its episode and epoch on the way.
//
// Allocates only its line buffers; linear in events plus episodes (lastFrame).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "detect/event_table.h"
#include "params/detect_params.h"

namespace mv {

enum class EpisodeStageResult {
    written,      // every file was written
    writeFailed,  // a file could not be written in full (reported); the export goes on
    notCreated,   // a file could not be created (reported): nothing more is written
};

// Writes the episode summary beside `tablePath` (the event table path) and, when `rasterFile` /
// `rasterWithEpisodes` are 'Y', the raster files, one line (two for 'R') per episode
// 0 .. lastFrame - 1, and fills `eventEpisode` and `eventEpoch` for the table's rows. When any of
// the files cannot be created, none of them is put in place.
EpisodeStageResult exportEpisodeSummary(const std::string& tablePath, const EventTable& table,
                                        std::span<int32_t> eventEpisode,
                                        std::span<int32_t> eventEpoch, const DetectParams& params);

}  // namespace mv

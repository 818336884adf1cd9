// Which sweep (episode) and which stimulus epoch each event of an episodic recording belongs to.
//
// Epoch codes: 0 Pre, 1 triggered, 2 Post, 4 ignored. The events are in time order, so the
// episodes are scanned in order with a resume row that only moves forward: every row is visited
// for its own episode (and once more by the episode before it, whose scan it ends). Cost: linear
// in rows plus episodes; allocates nothing.
#pragma once

#include <cstdint>
#include <span>

#include "detect/event_table.h"
#include "params/detect_params.h"
#include "recording/frame_geometry.h"

namespace mv {

// The sweep-mode times in ms, as 32-bit reals.
struct EpochTimes {
    float delay = 0.0f;      // D, "Trigger delay (ms)"
    float duration = 0.0f;   // U, "Trigger duration (ms)"
    float ignore = 0.0f;     // I, "Period to Ignore (ms)"
    float directExc = 0.0f;  // X, "Direct Exc. period to ignore (ms)"
    float frame = 0.0f;      // F, the sweep length (the frame duration)
};

EpochTimes epochTimes(const DetectParams& params, const FrameGeometry& geometry);

// Epoch code of an event at `r` ms after the start of its sweep; later rules override earlier
// ones: triggered; Pre when D > 0 and r < D; Post when U > 0 and r > D + U + X; ignored when
// I > 0 and r < I, or X > 0 and D < r < D + X.
int epochCode(float r, const EpochTimes& times);

// Rows first .. end - 1 were scanned for an episode; `end` is where the next episode resumes.
struct EpisodeRows {
    int first = 1;
    int end = 1;
};

// Scans episode `episode` (0-based; it spans [episode x F, episode x F + F] ms) from row
// `resumeRow` while the row is at most `count`, giving each row visited that episode and its
// epoch code. The first row after the episode's end stops the scan and is where the next episode
// resumes; when the scan runs past the last row, the next episode resumes after it, so no row
// is scanned again by a later episode. `eventEpisode` and `eventEpoch` hold at least count + 1
// entries.
EpisodeRows scanEpisode(const EventTable& table, int count, const EpochTimes& times, int episode,
                        int resumeRow, std::span<int32_t> eventEpisode,
                        std::span<int32_t> eventEpoch);

// Classifies every row for episodes 0 .. frameCount - 1 without writing anything.
void classifyEpochs(const EventTable& table, const DetectParams& params,
                    const FrameGeometry& geometry, std::span<int32_t> eventEpisode,
                    std::span<int32_t> eventEpoch);

}  // namespace mv

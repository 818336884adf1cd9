// How a recording is cut into frames for the given frame-length parameters, and the opening of
// a recording with its failure reported.
//
// Only the first sampled channel (nADCSamplingSeq[0]) is analysed: frame lengths and counts
// count its samples, and the sample interval is its own (fADCSampleInterval × channels).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"

namespace mv {

struct FrameGeometry {
    int32_t frameLength = 0;   // the "Frame length (samples)" parameter as the recording sets it
    int32_t frameSamples = 0;  // samples per frame
    int32_t frameCount = 0;
    int32_t readSamples = 0;        // frameSamples + 200 lead-in + 2048 look-ahead
    float sampleIntervalMs = 0.0f;  // the analysed channel's sample interval
    float frameDurationMs = 0.0f;   // frameSamples × sampleIntervalMs
    bool episodicFrames = false;    // each frame is one sweep of an episodic recording

    bool operator==(const FrameGeometry&) const = default;
};

// The frames of `recording` for the parameter `frameLength` and "Override Frame Length":
// - episodic without the override: frames are sweeps, and frameLength becomes the sweep length;
// - episodic with it: a frameLength above the sweep length (unsigned comparison) drops to it;
//   frames run across sweeps, count = channel samples / frameLength, remainder dropped;
// - continuous: frames of frameLength samples, at most 103224 and at most the recording (the
//   parameter itself keeps the request); count rounded up.
// Returns 0, or kAbfErrFrameLength when no frame of 1 .. kAbfMaxFrameSamples samples results
// (`out` then untouched).
int frameGeometry(const Recording& recording, int32_t frameLength, bool overrideFrameLength,
                  FrameGeometry& out);

// The geometry under `params` (the user's frame length, see userFrameLength); false, with the
// failure shown by `host` under `message`, when there is none.
bool frameGeometryFor(const Recording& recording, const DetectParams& params, FrameGeometry& out,
                      Host& host, const char* message);

// Opens `path` (the NWB series of `choice`); on failure shows `message` ("Error opening
// file\n") with the reason through `host` and returns nothing.
std::optional<Recording> openRecording(const std::string& path, Host& host, const char* message,
                                       const RecordingChoice& choice = {});

// The frame length the user asked for: `frameLength`, unless a recording holds it at a length
// of its own (an episodic recording's sweep length) that the user has not changed since.
int32_t userFrameLength(const DetectParams& params);

// What the recording decides among the parameters: the frame length (see frameGeometry) and the
// frame list 1..N with its range (firstFrame 1, lastFrame N). A frame length other than the
// user's is held there with the user's kept beside it, so that the next recording is cut by the
// user's length whatever was opened before it.
void adoptFrameGeometry(DetectParams& params, const FrameGeometry& geometry);

// Reads the header of `path` and adopts its frame geometry into `params`; on failure shows
// "Error opening file in GetInfo\n" with the reason, leaves `params` as they were and returns
// nothing.
std::optional<Recording> examineRecording(DetectParams& params, const std::string& path, Host& host,
                                          FrameGeometry* geometry = nullptr);

// Shows the failure to open `path` (`error`) under `message`.
void reportOpenFailure(Host& host, const char* message, const RecordingOpenError& error,
                       const std::string& path);

}  // namespace mv

// The frame geometry of a recording (GetInfo) and the opening of a run (OpenRecording).
//
// Only the first sampled channel (nADCSamplingSeq[0]) is analysed: frame lengths and counts
// count its samples, and the sample interval is its own (fADCSampleInterval × channels). Both
// operations run on one thread at a time (GUI thread before a run, worker thread during it).
#pragma once

#include <string>

#include "params/detect_params.h"
#include "platform/host.h"
#include "recording/abf_header.h"
#include "recording/unit_labels.h"

namespace mv {

// Reads the header of `path` and sets fileBaseName, frameSamples, frameCount, sampleIntervalMs,
// frameDurationMs, episodicFrames and the frame list 1..N (firstFrame 1, lastFrame N):
// - episodic without overrideFrameLength: frames are sweeps, and the frameLength parameter
//   becomes the sweep length;
// - episodic with it: a frameLength above the sweep length (unsigned comparison) drops to it;
//   frames run across sweeps, count = channel samples / frameLength, remainder dropped;
// - continuous: the frame length is frameLength, at most 103224 and at most the recording
//   (the parameter itself keeps the request); count rounded up.
// On failure shows "Error opening file in GetInfo\n" with the reason, leaves everything as it
// was, and returns 0; else 1.
// Failures are shown by `host`.
int GetInfo(DetectParams& params, const std::string& path, Host& host);

// Opens the run of `path`: reads the header into `h`, sets the rest of RecordingInfo
// (panelCount, frameSamples, readSamples, sampleIntervalMs, frameDurationMs, dataOffset,
// adcScale, adcShift), adcChannel = nADCSamplingSeq[0], unit labels [0] and [1], closes the
// header read and opens rec.dataFile for the frame reads (closing one left open before).
// frameCount stays as GetInfo left it. On failure shows "Error opening file\n" with the reason
// and returns 0 with dataFile closed; else 1. The caller closes dataFile with CloseRecording.
int OpenRecording(DetectParams& params, const std::string& path, AbfHeader& h, UnitLabels& labels,
                  Host& host);

// Closes rec.dataFile if it is open.
void CloseRecording(DetectParams& params);

}  // namespace mv

// Reads one frame's analysed stretch: current in pA with its derivative in pA/ms.
#pragma once

#include "params/detect_params.h"
#include "recording/frame_geometry.h"
#include "recording/frame_preparation.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"

namespace mv {

// Fills traces.current[0 .. readSamples-1] with the samples of the analysed channel from
// channel position (frameNumber - 1) × frameSamples - 200 on:
// - in user units (Recording::readSamples); positions past the end of the data (or of the
//   file) repeat the last sample read, positions before the data the first one (raw 0 when the
//   stretch holds no sample at all); traces.realBegin/realEnd tell which stretch positions hold
//   samples of the file;
// - with the hum notched out when humRemoval is 'Y' (humNotchesFor);
// - with autoShiftBaseline 'Y', less the mean of frame positions 0..19;
// - for frame 1, the lead-in set to the frame's first value;
// - low-pass filtered when filterHz > 0, over frameSamples values when `autoscaling`, else all;
// then traces.derivative[i] = (current[i] - current[i-k]) / (k × sampleIntervalMs) for i >= k
// and 0 below, k = diffWindowMs / sampleIntervalMs rounded, limited to 1..200.
// Sizes the traces if they are smaller than readSamples. After the first frame of a file a call
// allocates nothing; a failed allocation throws std::bad_alloc, apart from the filter's scratch:
// without it the frame stays unfiltered and the result is false (the caller beeps); else true.
// Reads nothing of the parameters beyond `preparation`.
bool ReadFrame(const Recording& recording, const FrameGeometry& geometry,
               const FramePreparation& preparation, int frameNumber, FrameTraces& traces,
               bool autoscaling = false);
inline bool ReadFrame(const Recording& recording, const FrameGeometry& geometry,
                      const DetectParams& params, int frameNumber, FrameTraces& traces,
                      bool autoscaling = false) {
    return ReadFrame(recording, geometry, framePreparationOf(params), frameNumber, traces,
                     autoscaling);
}

// The derivative step of ReadFrame on its own: derivative[i] for i in 0 .. count-1.
void differentiate(const float* current, float* derivative, int count, float diffWindowMs,
                   float sampleIntervalMs);

}  // namespace mv

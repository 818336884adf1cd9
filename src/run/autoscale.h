// The vertical display limits of a run: decided from the scaling mode ("AOTFS") and, when due,
// found by a pass over one, ten or all frames of the list before detection starts.
#pragma once

#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"
#include "recording/frame_geometry.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"
#include "run/frame_pipeline.h"
#include "run/run_state.h"

namespace mv {

// Applies the scaling mode of the run's record to its limits and says whether a pass is due: 'F' sets both panels
// to +- the full ADC range in pA (no pass); 'E' becomes 'S' (no pass); unusable limits
// (max not above min in either panel) turn the mode into 'T'; 'A', 'O' and 'T' want a pass, 'S'
// does not.
bool decideAutoscale(RunState& run, const Recording& recording);

// How many frames of a list of `listed` the pass reads: 1 ('O'), 10 ('T') or all, at most the
// list.
int autoscaleFrameCount(const DetectParams& params, int listed);

// Takes the first autoscaleFrameCount frames of `frames` from `source` (read with autoscaling)
// and widens the run's traceMax/traceMin of each panel over the frame positions 0 .. frameSamples - 1;
// then the mode becomes 'S'. A Cancel ends the pass early (the run goes on with the limits found
// so far), unless the whole run was interrupted. Progress: "Autoscaling", "Frame %3d".
void autoscalePass(Host& host, RunState& run, const FrameGeometry& geometry,
                   FrameSource& source, const std::vector<int>& frames, ProgressState& progress);

}  // namespace mv

// The per-sweep stimulus windows of an episodic recording analysed sweep by sweep: the mean
// current before the stimulus, during the direct excitation, in the stimulus window and after
// it, stored by episode number.
#pragma once

#include "detect/event_table.h"
#include "detect/stretch.h"
#include "params/detect_params.h"

namespace mv {

// Window bounds as frame positions: pre [a, b), direct [b, c), stimulus [c, d), post [e, f).
// Converted from ms by trunc(ms / dt). `direct` tells whether the direct-excitation window
// applies (a trigger delay and a direct-excitation time above 0).
struct SweepWindows {
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    bool direct = false;
};

SweepWindows sweepWindows(const DetectParams& params, float sampleIntervalMs, int frameSamples);

// Stores the four means of sweep `episode` in row `episode` of the episode columns (sweeps
// from 64,000 on have no row). Windows are cut at the end of the analysed stretch
// (N + 2047) however long the parameters make them; a window without a sample gives 0, and so
// does the direct-excitation mean when that window does not apply.
void storeSweepMeans(const Stretch& x, const DetectParams& params, int episode, EventTable& table);

}  // namespace mv

// The frame the display benchmarks draw: 2048 samples at 10 kHz with four inward events, shown in
// the sweep display with axes, zero lines, calibration bars and live statistics, and detection
// set to find all four.
#pragma once

#include "params/detect_params.h"
#include "support/synthetic_frame.h"

namespace mv::bench {

inline void setUpBusyFrame(test::SyntheticFrame& frame, DetectParams& params) {
    const test::SyntheticEvent events[] = {
        {20.0f, -25.0f}, {70.0f, -60.0f}, {120.0f, -35.0f}, {175.0f, -45.0f}};
    frame = test::makeSyntheticFrame(2048, 0.1f, events);
    test::useSyntheticFrame(params, frame, 0.1f);
    params.showAxes = 'Y';
    params.sweepDisplay = 'Y';
    params.zeroLines = 'Y';
    params.calPosition = 4;
    params.liveStats = 'Y';
    params.showEvents = 'N';
    params.diffTrigger = -5.0f;
    params.triggerDurationMs = 0.3f;
    params.minAmplitudePa = 0.0f;
}

}  // namespace mv::bench

// Small synthetic recordings with known events for the end-to-end tests of the run driver, the
// batch worker and the console program. Each is short (a second or less at 20 kHz) so that its
// result files can be written down in the tests.
#pragma once

#include <string>
#include <vector>

#include "synth/synthetic_events.h"

namespace mv::test {

// One second gap-free, 20 kHz, 0.5 pA of noise on a holding level of 0 pA (the charge window of
// the last event ends at the last sample of the data): seven inward events of -20 to -40 pA (rise
// 0.5 ms, decay 5 ms), the first 3 ms after the start and the last 35 ms before the end, so that
// their scan windows run over both ends of the data. Ten frames of 2048 samples, the last one
// short.
SyntheticTrace gapFreeExample();

// Three sweeps of 200 ms, 20 kHz, the same noise and holding level: events before, during and after
// the stimulus epoch of trigger delay 50 ms, trigger duration 100 ms and period to ignore 10 ms,
// and one inside the ignored period of sweep 2.
SyntheticTrace episodicExample();
inline constexpr int kEpisodicExampleSweep = 4000;  // samples per sweep

// Half a second of noise on the holding level: nothing to detect.
SyntheticTrace quietExample();

// `minutes` of gap-free recording at 20 kHz, holding -40 pA with 1.5 pA of noise, with outward
// events of +30 pA at 5 per second (so that the default trigger of +1 pA/ms finds them), for
// long runs.
SyntheticTrace longExample(double minutes);

// Writes `trace` as a 16-bit single-channel ABF 1.x file, episodic when `sweepSamples` > 0.
// Returns false when the file cannot be written.
bool writeExample(const std::string& path, const SyntheticTrace& trace, int sweepSamples = 0);

// The console settings that the examples are meant for: inward events need a negative trigger.
inline const char* const kInwardTrigger = "Diff. trigger ([+-]pa/ms)=-4";

}  // namespace mv::test

#include "detect/event_onset.h"

#include <algorithm>

namespace mv {

int findOnset(const Stretch& x, const DetectParams& params, int s, const SampleCounts& n, int p) {
    const double level = static_cast<double>(s) * params.diffTrigger * params.startLevelPct / 100.0;
    // G > p - 2 x b3, and G >= -199 so that the onset G - 1 stays inside the stretch.
    const int stop = std::max(p - 2 * n.typeIIIBaseline, Stretch::first());
    int onset = 0;  // 0 also stands for "none found": both take p - w
    for (int g = p + 1; g > stop; --g) {
        if (level > static_cast<double>(s) * x.derivative[g]) {
            onset = g - 1;
            break;
        }
    }
    if (onset == 0) onset = std::clamp(p - n.diffSpan, Stretch::first(), x.last());
    return onset;
}

void takeBaseline(const Stretch& x, const SampleCounts& n, DetectionState& state, EventWork& ev) {
    ev.baselineLength = ev.initialType == 3 ? n.typeIIIBaseline : n.typeIBaseline;
    const int from = std::max(ev.onset - ev.baselineLength + 1, Stretch::first() + 1);
    ev.baseline = meanCurrent(x, from, ev.onset);
    if (ev.initialType != 3) state.runningBaseline = ev.baseline;
}

}  // namespace mv

#include "detect/trigger_scan.h"

#include <string>

#include "detect/event_rejection.h"
#include "platform/host.h"

namespace mv {

void scanTriggers(const Stretch& x, const DetectParams& params, int s, int triggerRun,
                  DetectionState& state, TriggerList& list, DetectMarks* marks, Host& host) {
    const double thr = static_cast<double>(s) * params.diffTrigger;
    const double rearm = 0.8 * thr;
    int st = state.triggerState == kTriggerAbove ? kTriggerIdle : state.triggerState;
    int start = 0;
    int dropped = 0;
    list.count = 0;
    list.inFrame = 0;
    for (int t = Stretch::first(); t <= x.last(); ++t) {
        const double d = static_cast<double>(s) * x.derivative[t];
        if (st == kTriggerRefractory && rearm > d) st = kTriggerIdle;
        if (d > thr) {
            if (st == kTriggerIdle) {
                start = t;
                st = kTriggerAbove;
            }
            if (st == kTriggerAbove && t - start >= triggerRun) st = kTriggerConfirmed;
        } else if (st == kTriggerAbove) {
            st = kTriggerIdle;
        }
        if (st != kTriggerConfirmed) continue;

        const bool full = list.count >= kMaxTriggers;
        const int transient = findTransient(x, params, s, start);
        if (transient < 0) {
            if (start > 0 && !full) list.position[list.count++] = start;
            if (start > 0 && full) ++dropped;
            st = kTriggerRefractory;
        } else {
            if (marks && x.inFrame(start)) {
                marks->blankedTrigger({start, x.derivative[start], transient,
                                       x.derivative[transient], x.inFrame(transient)});
            }
            st = kTriggerIdle;
        }
    }
    state.triggerState = st;
    // Once per frame, not once per trigger: a noisy frame can drop hundreds.
    if (dropped > 0) {
        exitBox(host, "Not enough room in detection array! " + std::to_string(dropped) +
                          (dropped == 1 ? " trigger" : " triggers") + " of this frame dropped.");
    }
    while (list.inFrame < list.count && list.position[list.inFrame] <= x.frameSamples - 1) {
        ++list.inFrame;
    }
}

}  // namespace mv

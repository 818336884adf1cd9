#include "run/run_state.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace mv {

namespace {

// The members a run changes on its own copy of the record, all of them: adopting a run's
// decisions copies exactly these.
template <typename Visit>
void forEachDecidedMember(Visit&& visit) {
    // Scaling mode and limits (autoscale).
    visit(&DetectParams::autoScaleMode);
    visit(&DetectParams::traceMax);
    visit(&DetectParams::traceMin);
    // Time parameters, clamped to the sample interval.
    visit(&DetectParams::diffWindowMs);
    visit(&DetectParams::peakAverageMs);
    visit(&DetectParams::peakSearchMs);
    visit(&DetectParams::typeIIIBaselineMs);
    visit(&DetectParams::triggerDurationMs);
    visit(&DetectParams::typeIDeadMs);
    // Frame length and frame list from the recording's header.
    visit(&DetectParams::frameLength);
    visit(&DetectParams::requestedFrameLength);
    visit(&DetectParams::heldFrameLength);
    visit(&DetectParams::frameList);
    visit(&DetectParams::firstFrame);
    visit(&DetectParams::lastFrame);
    visit(&DetectParams::fileInfoLoaded);
}

template <typename T>
void copyValue(T& to, const T& from) {
    to = from;
}

template <typename T, std::size_t N>
void copyValue(T (&to)[N], const T (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

RunState RunState::of(const DetectParams& record) {
    return {record, liveSwitchesOf(record)};
}

void RunState::applyTo(DetectParams& program) const {
    forEachDecidedMember([&](auto member) { copyValue(program.*member, params.*member); });
    // Rows the run left as they were keep their stored letters.
    applyLiveSwitches(program, live);
}

void RunState::writeBackTo(DetectParams& worker) const {
    applyTo(worker);
    if (isYes(worker.showTraces) && isYes(worker.showEvents)) setReviewMode(worker, live.review);
}

}  // namespace mv

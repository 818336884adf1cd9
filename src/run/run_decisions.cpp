/*
 * Copies a fixed set of parameters out of one record into a RunDecisions and from there into
 * another. of() and applyTo() mirror each other line by line, so a member added to the struct
 * needs a line in both or it is lost on the way. Numbers and arrays travel unchanged, while the
 * display and review switches travel decoded and are written only where the target differs.
 */
#include "run/run_decisions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "params/review_mode.h"

namespace mv {

RunDecisions RunDecisions::of(const DetectParams& worker) {
    RunDecisions d;
    d.autoScaleMode = worker.autoScaleMode;
    std::copy(std::begin(worker.traceMax), std::end(worker.traceMax), std::begin(d.traceMax));
    std::copy(std::begin(worker.traceMin), std::end(worker.traceMin), std::begin(d.traceMin));
    d.diffWindowMs = worker.diffWindowMs;
    d.peakAverageMs = worker.peakAverageMs;
    d.peakSearchMs = worker.peakSearchMs;
    d.typeIIIBaselineMs = worker.typeIIIBaselineMs;
    d.triggerDurationMs = worker.triggerDurationMs;
    d.typeIDeadMs = worker.typeIDeadMs;
    d.frameLength = worker.frameLength;
    d.requestedFrameLength = worker.requestedFrameLength;
    d.heldFrameLength = worker.heldFrameLength;
    // The count is the destination's size, so the whole kFrameListSize buffer is copied, whatever
    // the text's length.
    std::memcpy(d.frameList, worker.frameList, sizeof d.frameList);
    d.firstFrame = worker.firstFrame;
    d.lastFrame = worker.lastFrame;
    d.fileInfoLoaded = worker.fileInfoLoaded;
    d.sweepDisplay = isYes(worker.sweepDisplay);
    d.review = reviewMode(worker);
    return d;
}

void RunDecisions::applyTo(DetectParams& program) const {
    program.autoScaleMode = autoScaleMode;
    std::copy(std::begin(traceMax), std::end(traceMax), std::begin(program.traceMax));
    std::copy(std::begin(traceMin), std::end(traceMin), std::begin(program.traceMin));
    program.diffWindowMs = diffWindowMs;
    program.peakAverageMs = peakAverageMs;
    program.peakSearchMs = peakSearchMs;
    program.typeIIIBaselineMs = typeIIIBaselineMs;
    program.triggerDurationMs = triggerDurationMs;
    program.typeIDeadMs = typeIDeadMs;
    program.frameLength = frameLength;
    program.requestedFrameLength = requestedFrameLength;
    program.heldFrameLength = heldFrameLength;
    std::memcpy(program.frameList, frameList, sizeof program.frameList);
    program.firstFrame = firstFrame;
    program.lastFrame = lastFrame;
    program.fileInfoLoaded = fileInfoLoaded;
    // Rows the run left as they were keep their stored letters.
    if (isYes(program.sweepDisplay) != sweepDisplay)
        program.sweepDisplay = sweepDisplay ? 'Y' : 'N';
    // Compared as a mode, not row by row: a record with both review rows on keeps both if it
    // already reads as `review`.
    if (reviewMode(program) != review) setReviewMode(program, review);
}

void RunDecisions::writeBackTo(DetectParams& worker) const {
    applyTo(worker);
    // Must follow applyTo(), which leaves both rows on when the mode already agrees; setting the
    // mode here settles them.
    if (isYes(worker.showTraces) && isYes(worker.showEvents)) setReviewMode(worker, review);
}

}  // namespace mv

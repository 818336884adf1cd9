#include "run/batch_prefetch.h"

#include <algorithm>
#include <utility>

#include "detect/time_parameters.h"
#include "params/frame_list.h"
#include "platform/host.h"
#include "recording/frame_geometry.h"
#include "run/autoscale.h"

namespace mv {

std::vector<FramePass> expectedPasses(const DetectParams& params, const Recording& recording) {
    // What the batch does before the run (each file of a batch is examined and scaled anew) and
    // what the run decides before its passes, in the same order, on a run state of its own.
    RunState run = RunState::of(params);
    DetectParams& p = run.params;
    p.fileInfoLoaded = 0;
    p.autoScaleMode = 'T';
    FrameGeometry geometry;
    if (frameGeometry(recording, userFrameLength(p), isYes(p.overrideFrameLength), geometry) != 0) {
        return {};
    }
    adoptFrameGeometry(p, geometry);
    NullHost silent;  // a guess reports nothing: the run itself says what is wrong
    const std::vector<int> frames =
        frameListEntries(p.frameList, 1, geometry.frameCount > 0 ? geometry.frameCount : 1, silent);
    clampTimeParameters(p, geometry.sampleIntervalMs);
    std::vector<FramePass> passes;
    if (frames.empty()) return passes;
    if (decideAutoscale(run, recording)) {
        const int m = autoscaleFrameCount(p, static_cast<int>(frames.size()));
        passes.push_back(FramePass{&recording, geometry, framePreparationOf(p),
                                   std::vector<int>(frames.begin(), frames.begin() + m), true});
    }
    passes.push_back(FramePass{&recording, geometry, framePreparationOf(p), frames, false});
    return passes;
}

void NextRecording::open(const std::string& nextPath, const DetectParams& params,
                         FramePreparer& preparer) {
    RecordingOpenError error;
    std::optional<Recording> opened = Recording::open(nextPath, error, {params.series});
    path = nextPath;
    if (recording) preparer.forget(recording.get());
    recording.reset();
    if (!opened) return;
    recording = std::make_unique<Recording>(std::move(*opened));
    preparer.queueAhead(expectedPasses(params, *recording));
}

std::unique_ptr<Recording> NextRecording::take(const std::string& wanted) {
    if (!recording || path != wanted) return nullptr;
    path.clear();
    return std::move(recording);
}

}  // namespace mv

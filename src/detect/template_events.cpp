#include "detect/template_events.h"

#include <algorithm>

#include "recording/frame_traces.h"
#include "recording/hum_removal.h"

namespace mv {

DeconvolutionOutcome findRecordingTemplateEvents(const Recording& recording,
                                                 const DetectParams& params) {
    DeconvolutionSetup setup;
    setup.sampleIntervalMs = recording.sampleIntervalMs();
    setup.sign = params.diffTrigger < 0.0f ? -1 : 1;
    setup.settings = params.detector;
    std::vector<unsigned char> buffer;
    std::vector<float> scratch;
    const HumNotches hum = humNotchesFor(params, recording);
    const SampleWindowReader read = [&](int64_t first, int count, float* out) {
        readWindowWithoutHum(recording, hum, first, count, out, scratch, buffer);
    };
    return findTemplateEvents(read, recording.sampleCount(), setup);
}

bool templateEventsForRun(const DetectParams& p, const Recording& recording, Host& host,
                          TemplateEvents& out) {
    if (!usesDeconvolution(p.detector)) return false;
    DeconvolutionOutcome found = findRecordingTemplateEvents(recording, p);
    for (std::size_t i = 0; i < found.notes.size(); ++i) {
        std::string reason = found.notes[i];
        if (!found.usable && i + 1 == found.notes.size()) {
            reason += "; the derivative trigger was used instead";
        }
        fileWarningBox(host, recording.path() + ": " + reason,
                       {FileProblem::Kind::warning, recording.path(), reason});
    }
    if (!found.usable) return false;
    out.positions = std::move(found.positions);
    out.derivativeToo = p.detector.method == kDetectBoth;
    return true;
}

void templateEventsOfFrame(const TemplateEvents& events, int frameNumber, int frameSamples,
                           std::size_t& first, std::vector<int>& out) {
    out.clear();
    const int64_t start = static_cast<int64_t>(frameNumber - 1) * frameSamples;
    const auto& p = events.positions;
    // Frames may be visited out of order (a frame list): start over when going back.
    if (first > p.size() || (first > 0 && p[first - 1] >= start)) first = 0;
    while (first < p.size() && p[first] < start) ++first;
    for (std::size_t i = first; i < p.size(); ++i) {
        const int64_t at = p[i] - start;
        if (at > frameSamples + kLookAhead - 1) break;
        out.push_back(static_cast<int>(at));
    }
}

}  // namespace mv

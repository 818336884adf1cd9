/*
 * Reduces a derivative trace to a direction and a confidence in one pass. Samples beyond the
 * threshold are gathered into runs of one side, and each closed run adds its excess to that side's
 * score. The scores are compared only once the last run is closed.
 */
#include "quality/polarity.h"

#include <algorithm>

namespace mv {

PolarityDecision decidePolarity(const std::vector<float>& derivative, const NoiseEstimate& noise,
                                int mergeSamples) {
    PolarityDecision d;
    if (!(noise.sd > 0.0f)) return d;
    double score[2] = {0.0, 0.0};  // inward, outward
    int runSide = -1;              // side of the run in progress, -1 none
    double peak = 0.0;
    size_t lastBeyond = 0;  // last sample of the run in progress
    auto closeRun = [&] {
        if (runSide < 0) return;
        score[runSide] += peak - kPolaritySds;
        (runSide == 0 ? d.inwardRuns : d.outwardRuns) += 1;
        runSide = -1;
    };
    const auto merge = static_cast<size_t>(std::max(mergeSamples, 1));
    for (size_t i = 0; i < derivative.size(); ++i) {
        const double z = (static_cast<double>(derivative[i]) - noise.median) / noise.sd;
        const int side = z < -kPolaritySds ? 0 : z > kPolaritySds ? 1 : -1;
        if (side < 0) {
            // With a merge of 3, two quiet samples leave the run open and the third closes it. A
            // sample on the other side closes it at once.
            if (runSide >= 0 && i - lastBeyond >= merge) closeRun();
            continue;
        }
        if (side != runSide) {
            closeRun();
            runSide = side;
            peak = 0.0;
        }
        lastBeyond = i;
        peak = std::max(peak, side == 0 ? -z : z);
    }
    // A run still open at the end of the trace has not been scored yet.
    closeRun();
    const double total = score[0] + score[1];
    if (d.inwardRuns + d.outwardRuns < 5 || total <= 0.0) return d;
    // A tie gives inward with confidence 0. Scores of 30 and 10 give 20 / 40 = 0.5.
    d.sign = score[0] >= score[1] ? -1 : 1;
    d.confidence = std::abs(score[0] - score[1]) / total;
    return d;
}

const char* confidenceWord(double confidence) {
    if (confidence >= 0.5) return "certain";
    if (confidence >= 0.2) return "likely";
    return "uncertain";
}

}  // namespace mv

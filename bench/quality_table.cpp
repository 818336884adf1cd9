// Recall, precision and F1 of detection on synthetic trains of known events, with the trigger
// the suggestion proposes and otherwise default parameters; then the recall the injection
// check reports against the true recall, per amplitude bin. Prints Markdown tables.
//
//   quality_table [SECONDS] [SEEDS]    (default 60 s, 2 seeds per SNR)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quality/event_matching.h"
#include "quality/recording_analysis.h"
#include "quality/recording_validation.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"

namespace {

using namespace mv;

struct Row {
    MatchCounts total;
    double level = 0.0, trigger = 0.0, pct = 0.0, falsePerMin = 0.0;
};

Row runSnr(double snr, double seconds, int seeds, const std::string& dir, float durationMs) {
    Row row;
    for (int s = 1; s <= seeds; ++s) {
        test::PscTrainSpec spec;
        spec.seconds = seconds;
        spec.snrLow = spec.snrHigh = snr;
        spec.seed = static_cast<uint32_t>(100 * s + snr * 10);
        const test::PscTrain train = test::makePscTrain(spec);
        const std::string path = dir + "/train.abf";
        writeSyntheticAbf(path, train.abf);
        DetectParams p;
        p.sweepDisplay = 'N';
        if (durationMs > 0.0f) p.triggerDurationMs = durationMs;
        TriggerSuggestion sug;
        std::string error;
        if (!suggestTrigger(p, path, sug, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        p.diffTrigger = sug.proposal.diffTrigger;
        p.startLevelPct = sug.proposal.startLevelPct;
        p.triggerDurationMs = sug.durationMs;
        RecordingAnalysis a;
        analyseRecording(p, path, a, error);
        std::vector<double> det;
        for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
        const MatchCounts c = countMatches(test::onsetsOf(train.events), det);
        row.total.known += c.known;
        row.total.found += c.found;
        row.total.detections += c.detections;
        row.level += sug.proposal.levelSd / seeds;
        row.trigger += sug.proposal.diffTrigger / seeds;
        row.pct += sug.proposal.startLevelPct / seeds;
        row.falsePerMin += sug.proposal.falsePerMinute / seeds;
    }
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 2;
    const float duration = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 0.0f;
    test::TempDir dir;
    std::printf("Duration in effect %.2f ms (0: default), %d x %.0f s per SNR\n\n", duration, seeds,
                seconds);
    std::printf(
        "| SNR | events | trigger (pA/ms) | level (SD) | start %% | model false/min | "
        "recall | precision | F1 |\n|---|---|---|---|---|---|---|---|---|\n");
    for (double snr : {1.5, 2.0, 3.0, 5.0, 10.0}) {
        const Row r = runSnr(snr, seconds, seeds, dir.path.string(), duration);
        std::printf("| %.1f | %d | %.3f | %.2f | %.0f | %.2f | %.4f | %.4f | %.4f |\n", snr,
                    r.total.known, r.trigger, r.level, r.pct, r.falsePerMin, r.total.recall(),
                    r.total.precision(), r.total.f1());
        std::fflush(stdout);
    }
    return 0;
}

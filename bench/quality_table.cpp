// Recall, precision and F1 of detection on synthetic trains of known events, with the trigger
// the suggestion proposes and otherwise default parameters; then the recall the injection
// check reports against the true recall, per amplitude bin. Prints Markdown tables.
//
//   quality_table [SECONDS] [SEEDS] [DURATION_MS]   F1 table (default 60 s, 2 seeds per SNR)
//   quality_table --recall SECONDS EVENTS SEED     injection check against the known events
//   quality_table --write FILE.abf SECONDS SEED    the train of --recall, for the console
#include <cmath>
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
#include "support/test_host.h"

namespace {

using namespace mv;

struct Row {
    MatchCounts total;
    double level = 0.0, trigger = 0.0, pct = 0.0, falsePerMin = 0.0;
};

Row runSnr(double snr, double seconds, int seeds, const std::string& dir, float durationMs) {
    mv::test::RecordingHost host;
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
        if (!suggestTrigger(p, path, sug, error, host)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        p.diffTrigger = sug.proposal.diffTrigger;
        p.startLevelPct = sug.proposal.startLevelPct;
        p.triggerDurationMs = sug.durationMs;
        RecordingAnalysis a;
        analyseRecording(p, path, a, error, host);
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

// A train with SNRs log-uniform from 0.5 to 12: the recall the injection check reports per bin
// against the recall of the known events of that bin.
int recallAgreement(double seconds, int events, uint32_t seed) {
    mv::test::RecordingHost host;
    test::TempDir dir;
    test::PscTrainSpec spec;
    spec.seconds = seconds;
    spec.snrLow = 0.5;
    spec.snrHigh = 12.0;
    spec.seed = seed;
    const test::PscTrain train = test::makePscTrain(spec);
    const std::string path = dir.file("spread.abf");
    writeSyntheticAbf(path, train.abf);
    DetectParams p;
    p.sweepDisplay = 'N';
    TriggerSuggestion sug;
    std::string error;
    if (!suggestTrigger(p, path, sug, error, host))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    p.diffTrigger = sug.proposal.diffTrigger;
    p.startLevelPct = sug.proposal.startLevelPct;
    p.triggerDurationMs = sug.durationMs;
    ValidationOptions options;
    options.events = events;
    options.seed = seed;
    ValidationResult v;
    if (!validateRecording(p, path, options, v, error, host))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    RecordingAnalysis a;
    analyseRecording(p, path, a, error, host);
    std::vector<double> det;
    for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
    const std::vector<int> match = matchOnsets(test::onsetsOf(train.events), det);
    std::printf("%zu known events, %zu injected; noise SD %.3f pA (true %.3f); shape %s\n\n",
                train.events.size(), v.plan.events.size(), v.noiseSdPa, spec.noiseSdPa,
                v.shapeName.c_str());
    std::printf(
        "| amplitude (pA) | known | true recall | injected | reported recall | difference |\n"
        "|---|---|---|---|---|---|\n");
    for (const BinStats& b : v.bins) {
        int known = 0, found = 0, iso = 0, isoFound = 0;
        const auto& ev = train.events;
        for (size_t i = 0; i < ev.size(); ++i) {
            const float m = std::abs(ev[i].amplitudePa);
            if (m < b.lowPa || m >= b.highPa) continue;
            ++known;
            found += match[i] >= 0 ? 1 : 0;
            const bool alone = (i == 0 || ev[i - 1].onsetMs < ev[i].onsetMs - 20.0) &&
                               (i + 1 == ev.size() || ev[i + 1].onsetMs > ev[i].onsetMs + 20.0);
            if (alone) {
                ++iso;
                isoFound += match[i] >= 0 ? 1 : 0;
            }
        }
        std::printf("isolated %d: %.3f  ", iso, iso ? static_cast<double>(isoFound) / iso : 0.0);
        const double truth = known > 0 ? static_cast<double>(found) / known : 0.0;
        std::printf("| %.2f - %.2f | %d | %.3f | %d | %.3f | %+.3f |\n", b.lowPa, b.highPa, known,
                    truth, b.injected, b.recall, b.recall - truth);
    }
    std::printf("\nfalse detections in the copy: %d (%.2f per minute)\n", v.falseDetections,
                v.falsePerMinute);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--write") {
        test::PscTrainSpec spec;
        spec.seconds = std::atof(argv[3]);
        spec.snrLow = 0.5;
        spec.snrHigh = 12.0;
        spec.seed = static_cast<uint32_t>(std::atoi(argv[4]));
        return writeSyntheticAbf(argv[2], test::makePscTrain(spec).abf) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "--recall") {
        return recallAgreement(std::atof(argv[2]), std::atoi(argv[3]),
                               static_cast<uint32_t>(std::atoi(argv[4])));
    }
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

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

#include "base/c_number.h"
#include "quality/event_matching.h"
#include "quality/recording_analysis.h"
#include "quality/recording_validation.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using namespace mv;

// "%.Nf", written the same in every locale.
std::string fixed(double value, int precision) {
    return printF(value, precision);
}

// One table line's figures. The counts are summed over the seeds, so the ratios main takes from
// them weigh events rather than seeds; the four doubles end up as means over the seeds.
struct Row {
    MatchCounts total;
    double level = 0.0, trigger = 0.0, pct = 0.0, falsePerMin = 0.0;
};

// Builds a fresh train per seed, asks for a trigger on it, detects with that trigger and matches
// the detections against the known onsets. With seeds below 1 the loop is skipped and the Row
// stays all zero. A failed suggestion ends the program instead of yielding a partial row.
Row runSnr(double snr, double seconds, int seeds, const std::string& dir, float durationMs) {
    mv::test::RecordingHost host;
    Row row;
    for (int s = 1; s <= seeds; ++s) {
        test::PscTrainSettings settings;
        settings.seconds = seconds;
        // Equal ends of the range give the train a single SNR, the one this row stands for.
        settings.snrLow = settings.snrHigh = snr;
        // The seed depends on both the repetition and the SNR, so table rows do not share a noise
        // sequence: SNR 1.5 gives 115 and 215, SNR 10 gives 200 and 300.
        settings.seed = static_cast<uint32_t>(100 * s + snr * 10);
        const test::PscTrain train = test::makePscTrain(settings);
        // The same file name serves each seed and each SNR, so a train has to be analysed before
        // the next pass overwrites it.
        const std::string path = dir + "/train.abf";
        writeSyntheticAbf(path, train.abf);
        DetectParams p;
        p.sweepDisplay = 'N';
        // Set before the suggestion, so that the trigger is proposed for the duration asked for; 0
        // leaves the default in place.
        if (durationMs > 0.0f) p.triggerDurationMs = durationMs;
        TriggerSuggestion sug;
        std::string error;
        if (!suggestTrigger(p, path, sug, error, host)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        // The analysis below reads p, so the proposal and the duration it was made for must be
        // copied in together first.
        p.diffTrigger = sug.proposal.diffTrigger;
        p.startLevelPct = sug.proposal.startLevelPct;
        p.triggerDurationMs = sug.durationMs;
        RecordingAnalysis a;
        analyseRecording(p, path, a, error, host);
        std::vector<double> det;
        for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
        const MatchCounts c = countMatches(test::onsetsOf(train.events), det);
        // Summing counts before dividing matters when trains differ in size: 90 of 100 and 30 of
        // 50 found give 120/150 = 0.80, not the mean 0.75.
        row.total.known += c.known;
        row.total.found += c.found;
        row.total.detections += c.detections;
        // Dividing each term by seeds makes the sum a mean: levels 3.0 and 4.0 over two seeds add
        // 1.5 + 2.0 = 3.5.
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
    test::PscTrainSettings settings;
    settings.seconds = seconds;
    settings.snrLow = 0.5;
    settings.snrHigh = 12.0;
    settings.seed = seed;
    const test::PscTrain train = test::makePscTrain(settings);
    const std::string path = dir.file("spread.abf");
    writeSyntheticAbf(path, train.abf);
    DetectParams p;
    p.sweepDisplay = 'N';
    TriggerSuggestion sug;
    std::string error;
    // The comma expression prints the message and then yields 1, which main returns as the exit
    // status.
    if (!suggestTrigger(p, path, sug, error, host))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    p.diffTrigger = sug.proposal.diffTrigger;
    p.startLevelPct = sug.proposal.startLevelPct;
    p.triggerDurationMs = sug.durationMs;
    ValidationOptions options;
    // This number sets the injected events; the train's own events follow from its settings.
    options.events = events;
    options.seed = seed;
    ValidationResult v;
    if (!validateRecording(p, path, options, v, error, host))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    // The true recall needs detection times in the recording itself, so it is analysed again with
    // the same p that the injection check used.
    RecordingAnalysis a;
    analyseRecording(p, path, a, error, host);
    std::vector<double> det;
    for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
    // Runs parallel to train.events: match[i] belongs to event i, and a negative value means that
    // no detection was paired with it.
    const std::vector<int> match = matchOnsets(test::onsetsOf(train.events), det);
    std::printf("%zu known events, %zu injected; noise SD %s pA (true %s); shape %s\n\n",
                train.events.size(), v.plan.events.size(), fixed(v.noiseSdPa, 3).c_str(),
                fixed(settings.noiseSdPa, 3).c_str(), v.shapeName.c_str());
    std::printf(
        "| amplitude (pA) | known | true recall | injected | reported recall | difference |\n"
        "|---|---|---|---|---|---|\n");
    for (const BinStats& b : v.bins) {
        int known = 0, found = 0, iso = 0, isoFound = 0;
        const auto& ev = train.events;
        for (size_t i = 0; i < ev.size(); ++i) {
            // The bins hold magnitudes, so the sign of the current is dropped. The upper edge is
            // excluded, which keeps an event on a shared edge from counting in two bins.
            const float m = std::abs(ev[i].amplitudePa);
            if (m < b.lowPa || m >= b.highPa) continue;
            ++known;
            found += match[i] >= 0 ? 1 : 0;
            // Alone means that both neighbouring onsets are more than 20 ms away, which relies on
            // events in onset order. With onsets 100, 115 and 140 ms, just the last one qualifies.
            const bool alone = (i == 0 || ev[i - 1].onsetMs < ev[i].onsetMs - 20.0) &&
                               (i + 1 == ev.size() || ev[i + 1].onsetMs > ev[i].onsetMs + 20.0);
            if (alone) {
                ++iso;
                isoFound += match[i] >= 0 ? 1 : 0;
            }
        }
        std::printf("isolated %d: %s  ", iso,
                    fixed(iso ? static_cast<double>(isoFound) / iso : 0.0, 3).c_str());
        // A bin without known events gets 0 instead of a division by zero, so its difference
        // equals the reported recall. Otherwise 30 found of 40 is 0.750, and a reported 0.720
        // gives -0.030.
        const double truth = known > 0 ? static_cast<double>(found) / known : 0.0;
        const double difference = b.recall - truth;
        std::printf("| %s - %s | %d | %s | %d | %s | %s%s |\n", fixed(b.lowPa, 2).c_str(),
                    fixed(b.highPa, 2).c_str(), known, fixed(truth, 3).c_str(), b.injected,
                    fixed(b.recall, 3).c_str(), difference >= 0.0 ? "+" : "",
                    fixed(difference, 3).c_str());
    }
    std::printf("\nfalse detections in the copy: %d (%s per minute)\n", v.falseDetections,
                fixed(v.falsePerMinute, 2).c_str());
    return 0;
}

}  // namespace

// The two named modes need exactly four arguments; other calls reach the F1 table, which reads its
// arguments by position.
int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--write") {
        // The SNR range must stay equal to the one in recallAgreement, or the same seconds and
        // seed would no longer write the train that --recall measures.
        test::PscTrainSettings settings;
        settings.seconds = readDouble(argv[3]);
        settings.snrLow = 0.5;
        settings.snrHigh = 12.0;
        settings.seed = static_cast<uint32_t>(std::atoi(argv[4]));
        return writeSyntheticAbf(argv[2], test::makePscTrain(settings).abf) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "--recall") {
        return recallAgreement(readDouble(argv[2]), std::atoi(argv[3]),
                               static_cast<uint32_t>(std::atoi(argv[4])));
    }
    const double seconds = argc > 1 ? readDouble(argv[1]) : 60.0;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 2;
    const float duration = argc > 3 ? readFloat(argv[3]) : 0.0f;
    test::TempDir dir;
    std::printf("Duration in effect %s ms (0: default), %d x %s s per SNR\n\n",
                fixed(duration, 2).c_str(), seeds, fixed(seconds, 0).c_str());
    std::printf(
        "| SNR | events | trigger (pA/ms) | level (SD) | start %% | model false/min | "
        "recall | precision | F1 |\n|---|---|---|---|---|---|---|---|---|\n");
    for (double snr : {1.5, 2.0, 3.0, 5.0, 10.0}) {
        const Row r = runSnr(snr, seconds, seeds, dir.path.string(), duration);
        std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", fixed(snr, 1).c_str(),
                    r.total.known, fixed(r.trigger, 3).c_str(), fixed(r.level, 2).c_str(),
                    fixed(r.pct, 0).c_str(), fixed(r.falsePerMin, 2).c_str(),
                    fixed(r.total.recall(), 4).c_str(), fixed(r.total.precision(), 4).c_str(),
                    fixed(r.total.f1(), 4).c_str());
        // Shows each row as soon as it is done, even when the output goes to a file or pipe and
        // would otherwise sit in the buffer.
        std::fflush(stdout);
    }
    return 0;
}

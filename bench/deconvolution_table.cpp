// Recall, precision and F1 of the derivative trigger and the deconvolution detector on synthetic
// trains (20 kHz, rise/decay 0.4/4 ms, 10 events/s, 30 % in overlapping pairs) by SNR and noise
// type (inward events, the trigger's sign fixed accordingly): white; "coloured" (1/f part below 100
// Hz of 0.3 white SD, 50 Hz hum with harmonics at half the white SD, 3 pA drift); "harsh" (1/f part
// as strong as the white noise). The derivative trigger is the one the suggestion proposes for the
// scored recording; each deconvolution threshold is the lowest (in steps of 0.25 SD) that gave at
// most 1 detection per minute on a noise-only recording of the same type and another seed, never on
// the scored one. Rows "hum removed" notch the mains line the recording shows (50 Hz and its
// harmonics) before the low-pass. The row "suggested method" is what `--suggest --save-params`
// saves for the scored recording, with nothing else set (the default template). Prints a
// Markdown table.
//
//   deconvolution_table [SECONDS] [SEEDS] [SNR [METHOD [NOISE]]]
//     default 60 s, 2 seeds per cell, every SNR (also for 0), every method (else those whose name
//     begins with METHOD, and the suggested one), every noise (else "white", "coloured", "harsh")
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/c_number.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "quality/event_matching.h"
#include "quality/recording_analysis.h"
#include "quality/suggestion_report.h"
#include "quality/trigger_suggestion.h"
#include "support/psc_train.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using namespace mv;

struct Method {
    const char* name;
    char detector;
    float rise, decay;
    char whitening;
    char hum;  // mains hum notched out first (at the recording's own mains line)
};

const Method kMethods[] = {
    {"derivative (suggested trigger)", kDetectDerivative, 0.0f, 0.0f, 'N', 'N'},
    {"derivative (suggested trigger), hum removed", kDetectDerivative, 0.0f, 0.0f, 'N', 'Y'},
    {"deconvolution", kDetectDeconvolution, 0.4f, 4.0f, 'N', 'N'},
    {"deconvolution, template 50 % slow", kDetectDeconvolution, 0.6f, 6.0f, 'N', 'N'},
    {"deconvolution, whitened", kDetectDeconvolution, 0.4f, 4.0f, 'Y', 'N'},
    {"deconvolution, hum removed", kDetectDeconvolution, 0.4f, 4.0f, 'N', 'Y'},
    {"deconvolution, hum removed, whitened", kDetectDeconvolution, 0.4f, 4.0f, 'Y', 'Y'},
    {"template fit", kDetectTemplateFit, 0.4f, 4.0f, 'N', 'N'},
    {"template fit, template 50 % slow", kDetectTemplateFit, 0.6f, 6.0f, 'N', 'N'},
    {"template fit, hum removed", kDetectTemplateFit, 0.4f, 4.0f, 'N', 'Y'},
};

// The threshold of the method `p` runs, in SDs of its trace's noise.
void setThreshold(DetectParams& p, float sd) {
    (p.detector.method == kDetectTemplateFit ? p.detector.fitThresholdSd : p.detector.thresholdSd) =
        sd;
}

const char* kNoiseNames[] = {"white", "coloured", "harsh"};

std::string writeTrain(const std::string& path, double seconds, double snr, uint32_t seed,
                       int noise, double rate, std::vector<double>* onsets) {
    test::PscTrainSettings settings;
    settings.seconds = seconds;
    settings.snrLow = settings.snrHigh = snr;
    settings.seed = seed;
    settings.noiseKind = noise;
    settings.ratePerS = rate;
    const test::PscTrain train = test::makePscTrain(settings);
    writeSyntheticAbf(path, train.abf);
    if (onsets) *onsets = test::onsetsOf(train.events);
    return path;
}

DetectParams paramsFor(const Method& m, float trigger, float startPct, float duration) {
    DetectParams p;
    p.sweepDisplay = 'N';
    p.diffTrigger = trigger;
    p.startLevelPct = startPct;
    p.triggerDurationMs = duration;
    p.detector.method = m.detector;
    if (m.rise > 0.0f) {
        p.detector.riseTauMs = m.rise;
        p.detector.decayTauMs = m.decay;
    }
    p.detector.whitening = m.whitening;
    p.detector.humRemoval = m.hum;
    p.detector.mainsHz = 0.0f;
    return p;
}

double falsePerMinute(DetectParams p, const std::string& noisePath, double seconds, Host& host) {
    RecordingAnalysis a;
    std::string error;
    analyseRecording(p, noisePath, a, error, host);
    return static_cast<double>(a.events.size()) / (seconds / 60.0);
}

// The lowest threshold (0.25 SD steps from 3 to 10) with at most 1 detection a minute.
float chooseThreshold(DetectParams p, const std::string& noisePath, double seconds, Host& host) {
    float lo = 3.0f, hi = 10.0f;  // lo may be too low, hi is assumed enough
    setThreshold(p, lo);
    if (falsePerMinute(p, noisePath, seconds, host) <= 1.0) return lo;
    while (hi - lo > 0.25f) {
        const float mid = lo + 0.25f * static_cast<float>(static_cast<int>((hi - lo) / 0.5f));
        setThreshold(p, mid);
        (falsePerMinute(p, noisePath, seconds, host) <= 1.0 ? hi : lo) = mid;
    }
    return hi;
}

// The parameters `--suggest --save-params` saves (the default template, the method, threshold,
// whitening and hum removal the suggestion chose), applied through the parameter rows.
DetectParams suggestedParams(const TriggerSuggestion& s, Host& host) {
    static DetectParams record;
    static DialogSpec dialog;
    static ParamEntry table[kParamRows];
    static PageLayout pages;
    static const bool built = buildParamTable(dialog, record, table, pages, host) != 0;
    record = DetectParams{};
    record.sweepDisplay = 'N';
    if (built) {
        for (const auto& [label, value] : suggestedValues(s)) setParamByLabel(dialog, label, value);
    }
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? mv::readDouble(argv[1]) : 60.0;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 2;
    test::RecordingHost host;
    test::TempDir dir;
    std::printf(
        "| noise | SNR | method | threshold | recall | precision | F1 |\n"
        "|---|---|---|---|---|---|---|\n");
    const std::string only = argc > 4 ? argv[4] : "";
    auto wanted = [&only](const Method& m) { return std::string(m.name).rfind(only, 0) == 0; };
    for (int noise = 0; noise < 3; ++noise) {
        if (argc > 5 && std::string(argv[5]) != kNoiseNames[noise]) continue;
        // Thresholds from 120 s of noise alone (seed apart from the scored ones).
        const double noiseSeconds = 120.0;
        const std::string noisePath =
            writeTrain(dir.file("noise.abf"), noiseSeconds, 3.0, 999, noise, 0.0, nullptr);
        std::vector<float> thresholds;
        for (const Method& m : kMethods) {
            thresholds.push_back(m.detector == kDetectDerivative || !wanted(m)
                                     ? 0.0f
                                     : chooseThreshold(paramsFor(m, -1.0f, 20.0f, 1.0f), noisePath,
                                                       noiseSeconds, host));
        }
        for (const double snr : {1.5, 2.0, 3.0}) {
            if (argc > 3 && mv::readDouble(argv[3]) != 0.0 && mv::readDouble(argv[3]) != snr) {
                continue;
            }
            std::vector<MatchCounts> totals(std::size(kMethods));
            MatchCounts chosen;
            std::string chosenName = "?", chosenThreshold = "?";
            for (int s = 1; s <= seeds; ++s) {
                std::vector<double> onsets;
                const std::string path =
                    writeTrain(dir.file("train.abf"), seconds, snr,
                               static_cast<uint32_t>(100 * s + snr * 10), noise, 10.0, &onsets);
                // The suggestion as each method reads the recording: with or without the hum.
                TriggerSuggestion suggestions[2];
                std::string error;
                for (int hum = 0; hum < 2; ++hum) {
                    DetectParams base;
                    base.sweepDisplay = 'N';
                    base.detector.humRemoval = hum ? 'Y' : 'N';
                    base.detector.mainsHz = 0.0f;
                    if (!suggestTrigger(base, path, suggestions[hum], error, host)) {
                        std::fprintf(stderr, "%s\n", error.c_str());
                        return 1;
                    }
                }
                for (std::size_t k = 0; k < std::size(kMethods); ++k) {
                    if (!wanted(kMethods[k])) continue;
                    const TriggerSuggestion& sug = suggestions[kMethods[k].hum == 'Y' ? 1 : 0];
                    // The events are inward by construction: a polarity the suggestion got
                    // wrong in heavy noise is not what is measured here.
                    DetectParams p = paramsFor(kMethods[k], -std::abs(sug.proposal.diffTrigger),
                                               sug.proposal.startLevelPct, sug.durationMs);
                    setThreshold(p, thresholds[k] > 0.0f ? thresholds[k] : 4.5f);
                    RecordingAnalysis a;
                    analyseRecording(p, path, a, error, host);
                    std::vector<double> det;
                    for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
                    const MatchCounts c = countMatches(onsets, det);
                    totals[k].known += c.known;
                    totals[k].found += c.found;
                    totals[k].detections += c.detections;
                }
                // The suggestion alone choosing everything, as a user who saves it would run.
                const DetectParams p = suggestedParams(suggestions[0], host);
                RecordingAnalysis a;
                analyseRecording(p, path, a, error, host);
                std::vector<double> det;
                for (const DetectedEvent& e : a.events) det.push_back(e.timeMs);
                const MatchCounts c = countMatches(onsets, det);
                chosen.known += c.known;
                chosen.found += c.found;
                chosen.detections += c.detections;
                const MethodChoice& m = suggestions[0].withoutHum
                                            ? suggestions[0].withoutHum->method
                                            : suggestions[0].method;
                if (m.chosen >= 0) {
                    const MethodCandidate& mc = m.candidates[static_cast<std::size_t>(m.chosen)];
                    chosenName = mc.name + (suggestions[0].withoutHum ? ", hum removed" : "");
                    chosenThreshold = mc.method == kDetectDerivative
                                          ? std::string("suggested")
                                          : printF(mc.thresholdSd, 2) + " SD";
                }
            }
            for (std::size_t k = 0; k < std::size(kMethods); ++k) {
                if (!wanted(kMethods[k])) continue;
                const MatchCounts& t = totals[k];
                const double recall = t.known ? static_cast<double>(t.found) / t.known : 0.0;
                const double precision =
                    t.detections ? static_cast<double>(t.found) / t.detections : 0.0;
                const double f1 =
                    recall + precision > 0 ? 2 * recall * precision / (recall + precision) : 0.0;
                std::printf(
                    "| %s | %s | %s | %s | %s | %s | %s |\n", kNoiseNames[noise],
                    printF(snr, 1).c_str(), kMethods[k].name,
                    thresholds[k] > 0.0f ? (printF(thresholds[k], 2) + " SD").c_str() : "suggested",
                    printF(recall, 4).c_str(), printF(precision, 4).c_str(), printF(f1, 4).c_str());
                std::fflush(stdout);
            }
            const double recall =
                chosen.known ? static_cast<double>(chosen.found) / chosen.known : 0.0;
            const double precision =
                chosen.detections ? static_cast<double>(chosen.found) / chosen.detections : 0.0;
            const double f1 =
                recall + precision > 0 ? 2 * recall * precision / (recall + precision) : 0.0;
            std::printf("| %s | %s | suggested method (last seed: %s) | %s | %s | %s | %s |\n",
                        kNoiseNames[noise], printF(snr, 1).c_str(), chosenName.c_str(),
                        chosenThreshold.c_str(), printF(recall, 4).c_str(),
                        printF(precision, 4).c_str(), printF(f1, 4).c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

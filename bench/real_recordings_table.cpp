// The injection check of every detection method on the continuous real recordings: for each
// recording, the trigger suggestion (what `--suggest --save-params` saves) and then `--validate`
// with each method on top of it, side by side: recall per injected amplitude bin, false
// detections per minute beyond the recording's own, and the share of the recording's own
// detections found again in the injected copy (a threshold that moved with the events would lose
// some). The template of the rows "own template" is the one `--validate --save-params` fits to the
// recording's average event (the derivative's analysis). Prints Markdown tables.
//
//   real_recordings_table [EVENTS [SEED [FILE.abf ...]]]
//       default 800 events, seed 1, the gap-free voltage-clamp recordings of the test data folder
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "params/detect_params.h"
#include "params/detector_table.h"
#include "params/param_files.h"
#include "params/param_table.h"
#include "quality/recording_validation.h"
#include "quality/suggestion_report.h"
#include "quality/trigger_suggestion.h"
#include "support/test_host.h"

namespace {

using namespace mv;

#ifndef MORVELAN_TESTDATA_DIR
#define MORVELAN_TESTDATA_DIR "../shared/testdata/abf"
#endif

const char* kRecordings[] = {"171116sh_0020_gapfree_abf183.abf",
                             "17o05026_vc_stim_gapfree_abf183.abf"};

struct Method {
    const char* name;
    char detector;  // 0: as the suggestion saved it
    char whitening;
    bool ownTemplate;
};

const Method kMethods[] = {
    {"derivative", kDetectDerivative, 'N', false},
    {"deconvolution", kDetectDeconvolution, 'N', false},
    {"deconvolution, whitened", kDetectDeconvolution, 'Y', false},
    {"deconvolution, own template", kDetectDeconvolution, 'N', true},
    {"deconvolution, own template, whitened", kDetectDeconvolution, 'Y', true},
    {"template fit", kDetectTemplateFit, 'N', false},
    {"template fit, own template", kDetectTemplateFit, 'N', true},
    {"suggested", 0, 0, false},
};

// The parameters `--suggest --save-params` saves for `path`, applied through the parameter rows
// as a parameter file would be read.
bool suggested(const std::string& path, DetectParams& params, std::string& report, Host& host) {
    static DetectParams record;
    static DialogSpec dialog;
    static ParamEntry table[kParamRows];
    static PageLayout pages;
    static bool built = false;
    if (!built) {
        built = buildParamTable(dialog, record, table, pages, host) != 0;
        if (!built) return false;
    }
    record = DetectParams{};
    record.sweepDisplay = 'N';
    TriggerSuggestion s;
    std::string error;
    if (!suggestTrigger(record, path, s, error, host)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    report = suggestionReport(record, path, s);
    for (const auto& [label, value] : suggestedValues(s)) setParamByLabel(dialog, label, value);
    params = record;
    return true;
}

std::string range(const BinStats& b) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f-%.1f", b.lowPa, b.highPa);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int events = argc > 1 ? std::atoi(argv[1]) : 800;
    const auto seed = static_cast<uint32_t>(argc > 2 ? std::atoi(argv[2]) : 1);
    std::vector<std::string> paths;
    for (int i = 3; i < argc; ++i) paths.emplace_back(argv[i]);
    if (paths.empty()) {
        for (const char* name : kRecordings) {
            paths.push_back((std::filesystem::path(MORVELAN_TESTDATA_DIR) / name).string());
        }
    }
    test::RecordingHost host;
    for (const std::string& path : paths) {
        DetectParams base;
        std::string report;
        if (!suggested(path, base, report, host)) continue;
        std::printf("### %s\n\n```\n%s```\n\n", path.c_str(), report.c_str());
        ValidationOptions options;
        options.events = events;
        options.seed = seed;
        // The template `--validate --save-params` would save: the derivative's average event.
        float rise = base.detector.riseTauMs, decay = base.detector.decayTauMs;
        std::vector<ValidationResult> results;
        std::vector<std::string> names;
        for (const Method& m : kMethods) {
            DetectParams p = base;
            if (m.detector != 0) {
                p.detector.method = m.detector;
                p.detector.whitening = m.whitening;
            }
            if (m.ownTemplate) {
                p.detector.riseTauMs = rise;
                p.detector.decayTauMs = decay;
            }
            ValidationResult r;
            std::string error;
            if (!validateRecording(p, path, options, r, error, host)) {
                std::fprintf(stderr, "%s, %s: %s\n", path.c_str(), m.name, error.c_str());
                continue;
            }
            if (m.detector == kDetectDerivative && !r.shape.fallback) {
                rise = r.shape.riseTauMs;
                decay = r.shape.decayTauMs;
            }
            std::string name = m.name;
            if (m.detector == 0) {
                name += std::string(" (") +
                        (p.detector.method == kDetectDerivative    ? "derivative"
                         : p.detector.method == kDetectTemplateFit ? "template fit"
                         : isYes(p.detector.whitening)             ? "deconvolution, whitened"
                                                                   : "deconvolution") +
                        ")";
            }
            results.push_back(r);
            names.push_back(name);
        }
        if (results.empty()) continue;
        std::printf("Own template: rise %.3g ms, decay %.3g ms; current noise SD %.2f pA\n\n", rise,
                    decay, results.front().noiseSdPa);
        std::printf("| amplitude (pA) |");
        for (const std::string& n : names) std::printf(" %s |", n.c_str());
        std::printf("\n|---|");
        for (std::size_t i = 0; i < names.size(); ++i) std::printf("---|");
        std::printf("\n");
        const std::size_t bins = results.front().bins.size();
        for (std::size_t b = 0; b < bins; ++b) {
            std::printf("| %s |", range(results.front().bins[b]).c_str());
            for (const ValidationResult& r : results) {
                if (b >= r.bins.size()) {
                    std::printf(" |");
                    continue;
                }
                // A method whose own bins differ says its range.
                const bool same = std::abs(r.bins[b].lowPa - results.front().bins[b].lowPa) <
                                  0.05f * results.front().bins[b].lowPa;
                std::printf(" %.2f%s |", r.bins[b].recall,
                            same ? "" : (" (" + range(r.bins[b]) + ")").c_str());
            }
            std::printf("\n");
        }
        std::printf("| false detections / min |");
        for (const ValidationResult& r : results) std::printf(" %.2f |", r.falsePerMinute);
        std::printf("\n| own detections |");
        for (const ValidationResult& r : results) std::printf(" %d |", r.originalDetections);
        std::printf("\n| own detections found again |");
        for (const ValidationResult& r : results) {
            int injectedFound = 0;
            for (const BinStats& b : r.bins) injectedFound += b.found;
            const int again = r.copyDetections - injectedFound - r.falseDetections;
            std::printf(" %.3f |", r.originalDetections > 0
                                       ? static_cast<double>(again) / r.originalDetections
                                       : 0.0);
        }
        std::printf("\n\n");
        std::fflush(stdout);
    }
    return 0;
}

/*
 * Scores how well detection recovered events injected into a copy of a recording, and writes the
 * result as a table or as readable text. scoreValidation compares the detections of the original
 * and the copy, sets aside those present in both, and matches the rest to the injected events. It
 * fills the bins and totals that validationTsv and validationSummary print, so it has to run
 * before them. The plan, the true rise time and the duration must already be in the result.
 */
#include "quality/validation_report.h"

#include <cmath>

#include "base/c_number.h"
#include "quality/event_matching.h"

namespace mv {

namespace {

// Used on both sides of an original onset, to recognise the same event in the copy.
constexpr double kSameEventMs = 0.5;

// `text` right-aligned in `width` characters.
std::string pad(const std::string& text, size_t width) {
    // Longer text is returned uncut, since the subtraction would otherwise wrap around.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Running sums give the mean and SD without storing the values. Adding 1 and 3 leaves sum 4 and
// sumSq 10, so the mean is 2 and the SD sqrt((10 - 2 * 4) / 1) = 1.41.
struct Moments {
    double sum = 0.0, sumSq = 0.0;
    int n = 0;
    void add(double v) {
        sum += v;
        sumSq += v * v;
        ++n;
    }
    double mean() const { return n > 0 ? sum / n : 0.0; }
    double sd() const {
        // One value has no spread, and n - 1 would divide by zero.
        if (n < 2) return 0.0;
        const double m = mean();
        // Rounding can push the difference slightly below zero when the values are nearly equal.
        return std::sqrt(std::max(0.0, (sumSq - n * m * m) / (n - 1)));
    }
};

}  // namespace

// The original detections are removed before the injected events are matched; otherwise an event
// that was there all along could count as a recovered injection. Each injected event's `bin` must
// be a valid index into the bins made from the plan's edges, and its amplitude must not be zero,
// because the relative error divides by it.
void scoreValidation(const RecordingAnalysis& original, const RecordingAnalysis& copy,
                     ValidationResult& result) {
    std::vector<double> originalMs, copyMs;
    for (const DetectedEvent& e : original.events) originalMs.push_back(e.timeMs);
    for (const DetectedEvent& e : copy.events) copyMs.push_back(e.timeMs);
    result.originalDetections = static_cast<int>(originalMs.size());
    result.copyDetections = static_cast<int>(copyMs.size());
    // Detections of the copy that are the original ones again.
    const std::vector<int> again = matchOnsets(originalMs, copyMs, kSameEventMs, kSameEventMs);
    std::vector<bool> isOriginal(copyMs.size(), false);
    for (int d : again) {
        if (d >= 0) isOriginal[static_cast<size_t>(d)] = true;
    }
    std::vector<double> restMs;
    std::vector<size_t> restIndex;
    for (size_t d = 0; d < copyMs.size(); ++d) {
        if (isOriginal[d]) continue;
        restMs.push_back(copyMs[d]);
        // Matches come back as positions in restMs; this leads from there to the index in
        // copy.events.
        restIndex.push_back(d);
    }
    std::vector<double> onsets;
    for (const InjectedEvent& e : result.plan.events) onsets.push_back(e.onsetMs);
    const std::vector<int> match = matchOnsets(onsets, restMs);
    result.matchOfInjected.assign(match.size(), -1);
    int matched = 0;
    // n edges bound n - 1 bins; an empty list gives -1, which the next line raises to 0.
    const int bins = static_cast<int>(result.plan.binEdgesPa.size()) - 1;
    result.bins.assign(static_cast<size_t>(std::max(bins, 0)), BinStats{});
    std::vector<Moments> amp(result.bins.size()), rel(result.bins.size()), rise(result.bins.size());
    for (size_t i = 0; i < match.size(); ++i) {
        const InjectedEvent& inj = result.plan.events[i];
        BinStats& b = result.bins[static_cast<size_t>(inj.bin)];
        ++b.injected;
        if (match[i] < 0) continue;
        ++matched;
        const size_t d = restIndex[static_cast<size_t>(match[i])];
        result.matchOfInjected[i] = static_cast<int>(d);
        ++b.found;
        const DetectedEvent& e = copy.events[d];
        // Sizes are compared without their sign, so negative events work alike: -18 found for -20
        // injected is an error of -2 pA, or -10 %.
        const double error = std::abs(e.amplitudePa) - std::abs(inj.amplitudePa);
        amp[static_cast<size_t>(inj.bin)].add(error);
        rel[static_cast<size_t>(inj.bin)].add(100.0 * error / std::abs(inj.amplitudePa));
        // A negative rise time marks one that was not measured, so riseMeasured can be smaller
        // than found.
        if (e.riseTimeMs >= 0.0f)
            rise[static_cast<size_t>(inj.bin)].add(e.riseTimeMs - result.trueRiseMs);
    }
    for (size_t k = 0; k < result.bins.size(); ++k) {
        BinStats& b = result.bins[k];
        b.lowPa = result.plan.binEdgesPa[k];
        b.highPa = result.plan.binEdgesPa[k + 1];
        // A bin without injections gets 0, so read the recall together with the injected count.
        b.recall = b.injected > 0 ? static_cast<double>(b.found) / b.injected : 0.0;
        b.biasPa = amp[k].mean();
        b.spreadPa = amp[k].sd();
        b.biasPct = rel[k].mean();
        b.spreadPct = rel[k].sd();
        b.riseMeasured = rise[k].n;
        b.riseErrorMs = rise[k].mean();
        b.riseSpreadMs = rise[k].sd();
    }
    // With 100 detections in the copy, 60 of them original and 35 matched to injections, 100 - 60
    // - 35 = 5 are false.
    result.falseDetections = static_cast<int>(restMs.size()) - matched;
    result.falsePerMinute =
        result.durationMin > 0.0 ? result.falseDetections / result.durationMin : 0.0;
}

std::string validationTsv(const ValidationResult& r) {
    std::string t =
        "amplitude_from_pA\tamplitude_to_pA\tinjected\tfound\trecall\tamplitude_bias_pA\t"
        "amplitude_bias_percent\tamplitude_spread_pA\tamplitude_spread_percent\trise_"
        "measured\trise_error_ms\t"
        "rise_spread_ms\n";
    for (const BinStats& b : r.bins) {
        // The twelve fields must keep the order of the header names; bins without injections get a
        // row too.
        t += printF(b.lowPa, 3) + '\t' + printF(b.highPa, 3) + '\t' + std::to_string(b.injected) +
             '\t' + std::to_string(b.found) + '\t' + printF(b.recall, 4) + '\t' +
             printF(b.biasPa, 3) + '\t' + printF(b.biasPct, 2) + '\t' + printF(b.spreadPa, 3) +
             '\t' + printF(b.spreadPct, 2) + '\t' + std::to_string(b.riseMeasured) + '\t' +
             printF(b.riseErrorMs, 4) + '\t' + printF(b.riseSpreadMs, 4) + '\n';
    }
    return t;
}

std::string validationSummary(const ValidationResult& r) {
    std::string s = "Event shape:        " + r.shapeName + "\n";
    s += "Noise SD (current): " + printF(r.noiseSdPa, 3) + " pA\n";
    s += "Injected:           " + std::to_string(r.plan.events.size()) + " events (seed " +
         std::to_string(r.seed) + "), true 10-90 % rise " + printF(r.trueRiseMs, 3) + " ms\n";
    // The plan can hold fewer events than requested, and the reader should know the recall rests
    // on the smaller number.
    if (static_cast<int>(r.plan.events.size()) < r.plan.requested) {
        s += "                    (" + std::to_string(r.plan.requested) +
             " asked for; the recording has no room for more)\n";
    }
    s +=
        "Amplitude (pA)        injected  recall  bias (pA)  bias (%)  spread (pA)  rise err (ms)\n";
    for (const BinStats& b : r.bins) {
        // The lower edge is padded on the left and the upper on the right, so the dashes line up;
        // "12.50" gets three trailing spaces. The size test keeps the unsigned subtraction from
        // wrapping.
        s += pad(printF(b.lowPa, 2), 8) + " - " + printF(b.highPa, 2) +
             std::string(printF(b.highPa, 2).size() < 8 ? 8 - printF(b.highPa, 2).size() : 0, ' ') +
             "  " + pad(std::to_string(b.injected), 8) + "  " + pad(printF(b.recall, 3), 6) + "  " +
             pad(printF(b.biasPa, 3), 9) + "  " + pad(printF(b.biasPct, 1), 8) + "  " +
             pad(printF(b.spreadPa, 3), 11) + "  " + pad(printF(b.riseErrorMs, 3), 13) + "\n";
    }
    s += "False detections:   " + std::to_string(r.falseDetections) + " (" +
         printF(r.falsePerMinute, 2) + " per minute; " + std::to_string(r.originalDetections) +
         " events in the recording, " + std::to_string(r.copyDetections) + " in the copy)\n";
    return s;
}

}  // namespace mv

/*
 * Compares detection methods by the smallest event each would catch with its threshold set for few
 * false detections, and picks one with a sentence of explanation. The derivative's figures come
 * from the trigger suggestion made beforehand; the deconvolution and the template fit are measured
 * on the opened recording, where a line fitted to their false peaks gives the threshold. Each
 * method's threshold is in its own units, so it is converted to pA before the comparison. The
 * derivative is always the first candidate, and the choice relies on that position.
 */
#include "quality/method_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/c_number.h"
#include "base/number_format.h"
#include "detect/deconvolution.h"
#include "detect/template_events.h"
#include "quality/open_for_analysis.h"
#include "quality/trigger_suggestion.h"
#include "recording/frame_reader.h"
#include "recording/low_pass_filter.h"

namespace mv {

namespace {

// Below the one false detection a minute, for the error of a tail fitted to a minute or two (as
// the derivative's proposal).
constexpr double kTargetPerMinute = 0.8;
// Levels with fewer peaks stay out of the fit: their logarithm scatters widely, and that of zero
// is not finite.
constexpr int kMinFitCount = 10;

std::string pa(float v) {
    return formatSignificant(v, 3) + " pA";
}

// The trigger is a slope, so dividing it by the slope that 1 pA of event sustains gives the size
// in pA: a trigger of 6 at 0.5 per pA means 12 pA. Without a usable slope the size is infinite, so
// that another usable method with a finite size wins.
MethodCandidate derivativeCandidate(const DetectParams& inEffect, const TriggerSuggestion& s) {
    MethodCandidate d;
    d.name = "derivative";
    d.usable = true;
    d.threshold = std::abs(s.proposal.diffTrigger);
    d.thresholdSd = s.proposal.levelSd;
    d.noiseSd = s.derivativeSd;
    d.falsePerMinute = s.proposal.falsePerMinute;
    DetectParams p = inEffect;
    p.triggerDurationMs = s.durationMs;
    const double slope = sustainedSlopePerPa(p, s.sampleIntervalMs, s.proposal.triggerRun);
    d.smallestPa = slope > 0.0 ? static_cast<float>(d.threshold / slope)
                               : std::numeric_limits<float>::infinity();
    return d;
}

// The threshold where the tail fitted to the quiet stretches' false peaks expects the target
// count a minute (the floor level when too few peaks are there to fit), in the method's units.
void thresholdFromFalsePeaks(const DeconvolutionNoise& n, MethodCandidate& c) {
    float level = kDeconvolutionFloorSd;
    double expected = 0.0;
    // When the fit fails, level is the floor and expected is 0, so a zero rate beside this note
    // means that no rate was estimated.
    if (!fitFalseLevel(n.levelsSd, n.counts, n.quietMinutes, kTargetPerMinute, level, expected)) {
        c.note = "too few false peaks on the quiet stretches to fit; floor level " +
                 printF(kDeconvolutionFloorSd, 1) + " SD";
    }
    c.thresholdSd = level;
    c.threshold = level * c.noiseSd;
    c.falsePerMinute = expected;
}

// Takes the parameters by value, so the whitening set here does not reach the caller's copy, which
// serves the next candidate too.
MethodCandidate deconvolutionCandidate(const Recording& recording, DetectParams p, char whitening) {
    MethodCandidate c;
    c.name = whitening == 'Y' ? "deconvolution, whitened" : "deconvolution";
    c.method = kDetectDeconvolution;
    c.whitening = whitening;
    p.detector.whitening = whitening;
    const DeconvolutionNoise n = measureRecordingDeconvolutionNoise(recording, p);
    const DeconvolutionOutcome& o = n.outcome;
    if (!o.notes.empty()) c.note = o.notes.front();
    // A whitened run that could not whiten is dropped, as it would not be the method its name
    // states. Noise taken from all points is refused as well, since the threshold rests on quiet
    // stretches.
    c.usable = o.usable && (whitening != 'Y' || o.whitened) && !o.noiseFromAllPoints;
    if (!c.usable) return c;
    c.quietStretches = o.quietStretches;
    c.noiseSd = static_cast<float>(o.noiseSd);
    thresholdFromFalsePeaks(n, c);
    // The threshold is already an event size in pA here, so no conversion is needed.
    c.smallestPa = c.threshold;
    return c;
}

// The template fit: its threshold by the same tail fit of its criterion's downward peaks, and
// the smallest event as the threshold over the criterion a 1 pA event reaches.
MethodCandidate fitCandidate(const Recording& recording, const DetectParams& p) {
    MethodCandidate c;
    c.name = "template fit";
    c.method = kDetectTemplateFit;
    const DeconvolutionNoise n = measureRecordingFitNoise(recording, p);
    const DeconvolutionOutcome& o = n.outcome;
    if (!o.notes.empty()) c.note = o.notes.front();
    // The last condition also protects the division below. With a threshold of 4 and a criterion
    // of 0.5 per pA, the smallest event is 8 pA.
    c.usable = o.usable && o.whitened && !o.noiseFromAllPoints && o.criterionPerPa > 0.0;
    if (!c.usable) return c;
    c.whitening = 'Y';
    c.quietStretches = o.quietStretches;
    c.noiseSd = static_cast<float>(o.noiseSd);
    thresholdFromFalsePeaks(n, c);
    c.smallestPa = static_cast<float>(c.threshold / o.criterionPerPa);
    return c;
}

}  // namespace

// Runs a noise-free template event through the same filter and differentiation settings as the
// detection, then finds the steepest slope held for runSamples + 1 samples in a row. Returns 0 for
// time constants or a sample interval that are not positive; callers must check before dividing.
double sustainedSlopePerPa(const DetectParams& params, float sampleIntervalMs, int runSamples) {
    const float dt = sampleIntervalMs;
    const float rise = params.detector.riseTauMs, decay = params.detector.decayTauMs;
    if (!(dt > 0.0f) || !(decay > 0.0f) || !(rise > 0.0f)) return 0.0;
    // Flat samples before the onset, so that the filter and the slope window meet the rise away
    // from the start of the array.
    const int lead = 400;
    // Ten of the longer time constants, capped to bound the work: 5 ms at 0.1 ms per sample gives
    // 500 samples after the lead.
    const int count =
        lead + std::min(200000, static_cast<int>(std::ceil(10.0 * std::max(rise, decay) / dt)));
    std::vector<float> current(static_cast<std::size_t>(count), 0.0f);
    for (int i = lead; i < count; ++i) {
        current[static_cast<std::size_t>(i)] =
            static_cast<float>(templateValue((i - lead) * static_cast<double>(dt), rise, decay));
    }
    std::vector<float> scratch;
    if (params.filterHz > 0.0f)
        lowPassFilter(current.data(), params.filterHz, dt * 1000.0f, count, scratch);
    std::vector<float> slope(static_cast<std::size_t>(count), 0.0f);
    differentiate(current.data(), slope.data(), count, params.diffWindowMs, dt);
    const int m = std::max(0, runSamples);
    double best = 0.0;
    // The lowest slope in each window is what that window sustains, and the best window counts.
    // Slopes 1, 4, 3, 2 with m = 1 have minima 1, 3, 2, so the result is 3.
    for (int i = 0; i + m < count; ++i) {
        float low = slope[static_cast<std::size_t>(i)];
        for (int j = 1; j <= m; ++j) low = std::min(low, slope[static_cast<std::size_t>(i + j)]);
        best = std::max(best, static_cast<double>(low));
    }
    return best;
}

// Fits ln(rate) as a straight line in the squared level, the form a Gaussian tail takes, and
// solves it for the target rate. The outputs hold the floor level and 0 whenever it returns false.
bool fitFalseLevel(const std::vector<float>& levelsSd, const std::vector<int>& counts,
                   double minutes, double targetPerMinute, float& level, double& expected) {
    level = kDeconvolutionFloorSd;
    expected = 0.0;
    if (!(minutes > 0.0)) return false;
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int used = 0;
    for (std::size_t i = 0; i < levelsSd.size() && i < counts.size(); ++i) {
        if (counts[i] < kMinFitCount) continue;
        const double x = static_cast<double>(levelsSd[i]) * levelsSd[i];
        const double y = std::log(counts[i] / minutes);
        // The logarithm of a count scatters less the larger the count, with a variance near 1 /
        // count, hence the count as weight.
        const double w = counts[i];
        sw += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
        ++used;
    }
    const double det = sw * sxx - sx * sx;
    // A line needs two different levels; equal ones make the determinant zero.
    if (used < 2 || !(det > 0.0)) return false;
    const double slope = (sw * sxy - sx * sy) / det;
    const double intercept = (sy - slope * sx) / sw;
    // A rate that does not fall with the level gives no threshold to solve for.
    if (!(slope < 0.0)) return false;
    const double squared = (std::log(targetPerMinute) - intercept) / slope;
    double l = squared > 0.0 ? std::sqrt(squared) : 0.0;
    // The small subtraction keeps a level already on a step from being pushed up by rounding. With
    // intercept 5, slope -0.5 and target 0.8 the level 3.23 becomes 3.25.
    l = std::ceil(l * 20.0 - 1e-9) / 20.0;  // steps of 0.05 SD, up
    l = std::clamp(l, static_cast<double>(kFalseLevelMinSd),
                   static_cast<double>(kDeconvolutionCeilingSd));
    level = static_cast<float>(l);
    // Evaluated at the rounded and clamped level, so it differs from the target: about 0.75 in
    // that example, and more than the target if the ceiling cut the level.
    expected = std::exp(intercept + slope * l * l);
    return true;
}

MethodChoice chooseMethod(const DetectParams& inEffect, const std::string& path,
                          const TriggerSuggestion& s, Host& host,
                          const WorkProgress& progress) {
    MethodChoice choice;
    choice.candidates.push_back(derivativeCandidate(inEffect, s));
    DetectParams p = inEffect;
    p.diffTrigger = s.proposal.diffTrigger;
    std::string error;
    const std::optional<AnalysisRecording> opened = openForAnalysis(p, path, error, host);
    // If the recording does not open, the derivative stays the only candidate and is chosen.
    if (opened) {
        for (const char whitening : {'N', 'Y'}) {
            choice.candidates.push_back(deconvolutionCandidate(opened->recording, p, whitening));
            tellProgress(progress, whitening == 'N' ? 0.5 : 1.0);
        }
        // Strongly coloured noise is what the fit is for: on noise near white it sees what the
        // deconvolution sees, at three times the cost.
        if (s.spectrum.colour.measured && s.spectrum.colour.strong) {
            choice.candidates.push_back(fitCandidate(opened->recording, p));
        }
    }
    // The derivative unless another sees events kChoiceMargin smaller; of those, the smallest.
    choice.chosen = 0;
    // Were the margin 0.8 and the derivative's size 10 pA, the bar would be 8 pA: a method at 8.5
    // pA is passed over, and of two at 7 and 6 pA the latter wins.
    const float bar = kChoiceMargin * choice.candidates[0].smallestPa;
    for (std::size_t i = 1; i < choice.candidates.size(); ++i) {
        const MethodCandidate& c = choice.candidates[i];
        if (!c.usable || !(c.smallestPa < bar)) continue;
        // The first method under the bar is taken as it is; later ones must beat it, so a tie
        // keeps the earlier.
        if (choice.chosen == 0 ||
            c.smallestPa < choice.candidates[static_cast<std::size_t>(choice.chosen)].smallestPa) {
            choice.chosen = static_cast<int>(i);
        }
    }
    const MethodCandidate& d = choice.candidates[0];
    const MethodCandidate& best = choice.candidates[static_cast<std::size_t>(choice.chosen)];
    const bool coloured = s.spectrum.colour.measured && s.spectrum.colour.strong;
    const std::string noise = coloured                     ? "the noise is strongly coloured"
                              : s.spectrum.colour.measured ? "the noise is near white"
                                                           : "the noise's colour was not measured";
    if (choice.chosen == 0) {
        choice.reason = noise + ", and no other method reaches events " +
                        printF(100.0 * (1.0 - kChoiceMargin), 0) +
                        " % smaller than the derivative trigger's " + pa(d.smallestPa);
    } else {
        choice.reason = noise + ": the " + best.name + " reaches events of " + pa(best.smallestPa) +
                        " at the same false-detection rate, the derivative trigger " +
                        pa(d.smallestPa);
    }
    return choice;
}

}  // namespace mv

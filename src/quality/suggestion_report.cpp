/*
 * Turns a finished trigger suggestion into text for the user and into label and value pairs for
 * the parameters. Both format the trigger, start level and duration alike, so the numbers read are
 * the numbers applied. If the suggestion carries a second result for the trace with its hum
 * removed, the applied values come from that one, while the main part of the report still
 * describes the trace as it is. The report gets its closing hum line by calling suggestedValues,
 * which keeps the two in step.
 */
#include "quality/suggestion_report.h"

#include "base/c_number.h"
#include "base/number_format.h"
#include "quality/polarity.h"

namespace mv {

namespace {

// The value as the parameter file will hold it: three significant digits.
std::string triggerText(float v) {
    return formatSignificant(v, 3);
}

// The numbers in the hum result mean something only when a line was found, so the first branch
// prints just the limit that was not reached.
std::string humLine(const NoiseSpectrum& n) {
    const MainsHum& h = n.hum;
    if (!h.found) {
        return "Mains hum:            none (no line in 45-65 Hz " + printF(kHumLineDb, 0) +
               " dB above its neighbours)\n";
    }
    std::string harmonics;
    for (const int k : h.harmonics) {
        // Orders are shown as frequencies: orders 2 and 3 of 50.02 Hz become "100, 150".
        harmonics += (harmonics.empty() ? "" : ", ") + printF(k * h.frequencyHz, 0);
    }
    return "Mains hum:            " + printF(h.frequencyHz, 1) + " Hz, " +
           formatSignificant(h.rmsPa, 3) + " pA RMS, line " + printF(h.aboveFloorDb, 0) +
           " dB above its neighbours" +
           (harmonics.empty() ? std::string(", no harmonics")
                              : ", harmonics at " + harmonics + " Hz") +
           ": removing it before the low-pass lowers the derivative's noise and the trigger\n";
}

std::string colourLine(const NoiseSpectrum& n) {
    const NoiseColour& c = n.colour;
    if (!c.measured) {
        return "Noise colour:         not measured (fewer than 8 quiet stretches long enough)\n";
    }
    const std::string ratio = "density at 5-50 Hz " + formatSignificant(c.lowToHighRatio, 3) +
                              " x that at 300-1000 Hz on quiet stretches";
    if (!c.strong) return "Noise colour:         near white (" + ratio + ")\n";
    return "Noise colour:         strongly coloured at low frequencies (" + ratio +
           "): small events hide in it; the template fit, or the template deconvolution detector "
           "with \"Whiten from quiet stretches?\", finds them better than any trigger level\n";
}

// Each method's threshold is given in its own terms: the derivative's in pA/ms with its SD
// multiple, the template fit's as a multiple of its criterion's noise, and the deconvolution's as
// a multiple of its noise and in pA.
std::string candidateLine(const MethodCandidate& c) {
    std::string line = c.name + ": ";
    // An unusable candidate is still listed, with its note as the reason; its thresholds are not
    // printed.
    if (!c.usable) return line + "not usable (" + c.note + ")";
    if (c.method == kDetectDerivative) {
        line += formatSignificant(c.threshold, 3) + " pA/ms (" + printF(c.thresholdSd, 2) + " SD)";
    } else if (c.method == kDetectTemplateFit) {
        line += printF(c.thresholdSd, 2) + " SD of the criterion's noise of " +
                formatSignificant(c.noiseSd, 3) + ", spectrum from " +
                std::to_string(c.quietStretches) + " quiet stretches";
    } else {
        line += printF(c.thresholdSd, 2) + " SD of " + formatSignificant(c.noiseSd, 3) +
                " pA = " + formatSignificant(c.threshold, 3) + " pA";
        // The number of quiet stretches matters here only if they supplied the whitening spectrum.
        if (c.whitening == 'Y') {
            line += ", spectrum from " + std::to_string(c.quietStretches) + " quiet stretches";
        }
    }
    line += ", events from " + formatSignificant(c.smallestPa, 3) + " pA";
    if (!c.note.empty()) line += " (" + c.note + ")";
    return line;
}

std::string methodLines(const DetectParams& params, const MethodChoice& m) {
    // A negative index means no method was chosen; the empty string then adds no lines to the
    // report.
    if (m.chosen < 0) return {};
    std::string out =
        "Methods:              each one's threshold for at most 1 false detection a minute, "
        "measured on the quiet stretches, and the smallest event of the template's shape (rise " +
        formatSignificant(params.detector.riseTauMs, 3) + " ms, decay " +
        formatSignificant(params.detector.decayTauMs, 3) + " ms) that reaches it:\n";
    for (const MethodCandidate& c : m.candidates)
        out += "                      " + candidateLine(c) + "\n";
    // The index is used unchecked, so it must point into the same candidate list.
    const MethodCandidate& chosen = m.candidates[static_cast<std::size_t>(m.chosen)];
    out += "Proposed method:      " + chosen.name + " (" + m.reason + ")\n";
    return out;
}

}  // namespace

std::string suggestionReport(const DetectParams& params, const std::string& path,
                             const TriggerSuggestion& s) {
    const TriggerProposal& p = s.proposal;
    const std::string trigger = triggerText(p.diffTrigger);
    const std::string startPct = formatSignificant(p.startLevelPct, 3);
    std::string out;
    out += "Recording:            " + path + " (" + printF(s.recordingMs / 1000.0, 1) + " s)\n";
    out += "Derivative:           low-pass " + formatSignificant(params.filterHz, 4) +
           " Hz, differentiation window " + formatSignificant(params.diffWindowMs, 4) + " ms\n";
    out += "Derivative noise:     SD " + formatSignificant(s.derivativeSd, 4) +
           " pA/ms (from the side of its distribution away from the events, over " +
           printF(100.0 * s.quietFraction, 1) + " % of the recording, quiet after " +
           std::to_string(s.iterations) + " rounds), centre " +
           formatSignificant(s.derivativeMedian, 3) + " pA/ms\n";
    out += "Current noise:        SD " + formatSignificant(s.currentSd, 4) + " pA\n";
    out += humLine(s.spectrum);
    out += colourLine(s.spectrum);
    // With the sign taken from the parameters there is no verdict to explain, so the excursion
    // counts are added up instead of set against each other.
    if (s.signFromParameters) {
        out += "Polarity:             undecided (" +
               std::to_string(s.polarity.inwardRuns + s.polarity.outwardRuns) +
               " excursions beyond 5 SD); kept the sign of the trigger in effect\n";
    } else {
        // The verdict weighs how far the excursions reach, not how many there are: said so
        // when the counts point the other way.
        const bool inward = s.sign < 0;
        // Counts for the chosen direction and the opposite one. With an inward verdict, 12 inward
        // and 30 outward excursions, own < other holds and the line adds that there are fewer of
        // them.
        const int own = inward ? s.polarity.inwardRuns : s.polarity.outwardRuns;
        const int other = inward ? s.polarity.outwardRuns : s.polarity.inwardRuns;
        out += std::string("Polarity:             ") +
               (inward ? "inward (falling current)" : "outward (rising current)") + ", " +
               confidenceWord(s.polarity.confidence) + " (confidence " +
               printF(s.polarity.confidence, 2) + ", 1 = all one way): the derivative's " +
               (inward ? "inward" : "outward") + " excursions beyond 5 SD reach further than its " +
               (inward ? "outward" : "inward") + " ones" +
               (own < other ? ", though there are fewer of them" : "") + " (" +
               std::to_string(s.polarity.inwardRuns) + " inward, " +
               std::to_string(s.polarity.outwardRuns) +
               " outward; an event's return to its baseline counts as an excursion too)\n";
    }
    const FalseTriggerModel& m = p.model;
    if (m.fitted) {
        // The minus sign is part of the text, so the slope is printed negated: a fitted slope of
        // -0.5 reads "- 0.500 x level^2".
        out += "False-trigger model:  triggers of the detector on the quiet stretches (" +
               printF(m.quietMinutes, 2) + " min), ln(rate/min) = " + printF(m.intercept, 2) +
               " - " + printF(-m.slope, 3) + " x level^2 (level in SD)\n";
    } else {
        out +=
            "False-trigger model:  too few triggers on the quiet stretches to fit; floor level " +
            printF(kFloorLevelSd, 1) + " SD\n";
    }
    // The quoted labels here and below are the keys suggestedValues returns; a label renamed in
    // one place has to be renamed in the other.
    out += "Proposal:             \"Diff. trigger ([+-]pa/ms)\" = " + trigger + " (" +
           printF(p.levelSd, 2) + " noise SD)\n";
    out += "                      \"% trig. level to mark event start\" = " + startPct + "\n";
    // Needed even when the duration is unchanged, because the expected false-trigger rate is
    // stated for it.
    const std::string duration = formatSignificant(s.durationMs, 4);
    if (s.durationChanged) {
        out += "                      \"Duration of trigger (ms)\" = " + duration + " (" +
               formatSignificant(s.durationInEffectMs, 4) +
               " ms in effect is too long: the derivative of an event stays beyond the level "
               "for less than the differentiation window of " +
               formatSignificant(params.diffWindowMs, 4) + " ms)\n";
    }
    out +=
        "Expected false triggers: " + formatSignificant(static_cast<float>(p.falsePerMinute), 2) +
        " per minute from noise alone, with \"Duration of trigger (ms)\" = " + duration + "\n";
    // The methods come from the same result that suggestedValues draws on, so the proposed method
    // is the one that gets applied.
    out += methodLines(params, s.withoutHum ? s.withoutHum->method : s.method);
    if (s.withoutHum) {
        std::string line = "With the hum removed: ";
        for (const auto& [label, value] : suggestedValues(s)) {
            // The last character tells whether this is the first entry: the heading ends in a
            // space and gets no comma, while a line ending in a value does.
            line += (line.back() == ' ' ? "\"" : ", \"") + label + "\" = " + value;
        }
        out += line + " (derivative noise SD " + formatSignificant(s.withoutHum->derivativeSd, 4) +
               " pA/ms); these are what saving or applying the suggestion sets\n";
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> suggestedValues(const TriggerSuggestion& s) {
    if (s.withoutHum) {
        // The nested result supplies the trigger, start level, duration and method, as these suit
        // the trace after hum removal. They would not fit without it, so the two settings that
        // switch it on are added to the same list. The mains frequency comes from the outer
        // result.
        std::vector<std::pair<std::string, std::string>> values = suggestedValues(*s.withoutHum);
        values.emplace_back("Remove mains hum?", "1");
        values.emplace_back("Mains frequency (Hz, 0: measure)", formatSignificant(s.mainsHz, 4));
        return values;
    }
    std::vector<std::pair<std::string, std::string>> values = {
        {"Diff. trigger ([+-]pa/ms)", triggerText(s.proposal.diffTrigger)},
        {"% trig. level to mark event start", formatSignificant(s.proposal.startLevelPct, 3)},
    };
    // Left out when unchanged, so that applying the list does not touch the duration in effect.
    if (s.durationChanged) {
        values.emplace_back("Duration of trigger (ms)", formatSignificant(s.durationMs, 4));
    }
    if (s.method.chosen >= 0) {
        const MethodCandidate& c = s.method.candidates[static_cast<std::size_t>(s.method.chosen)];
        // The label carries the names of the choices, but the value is the method's
        // single-character code.
        values.emplace_back(
            "Detector:Derivative,Template deconvolution,Both,Template fit,All three",
            std::string(1, c.method));
        // The derivative needs no further entry, as its level is the trigger already listed. The
        // template fit has a threshold of its own; the remaining methods take the deconvolution's
        // threshold and whitening.
        if (c.method == kDetectTemplateFit) {
            values.emplace_back("Template fit threshold (SD)", formatSignificant(c.thresholdSd, 3));
        } else if (c.method != kDetectDerivative) {
            values.emplace_back("Deconvolution threshold (SD)",
                                formatSignificant(c.thresholdSd, 3));
            // Written for "no" as well as "yes", so that a whitening setting already in effect is
            // replaced by the one the threshold was measured with.
            values.emplace_back("Whiten from quiet stretches?", c.whitening == 'Y' ? "1" : "0");
        }
    }
    return values;
}

}  // namespace mv

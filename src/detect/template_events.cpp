/*
 * Turns a recording's samples into one list of event positions, found by the deconvolution, by the
 * template fit or by both, and hands that list out frame by frame. A shared template averages the
 * samples down by an integer step, feeds the means to whichever detector function it is given, and
 * reports the step so that positions can be scaled back to recording samples. templateEventsForRun
 * picks the methods, shows their notes and fills a TemplateEvents; templateEventsOfFrame then cuts
 * out one frame's part, using an index the caller keeps between calls.
 */
#include "detect/template_events.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/c_number.h"
#include "detect/read_ahead.h"
#include "detect/template_fit.h"
#include "recording/frame_traces.h"
#include "recording/hum_removal.h"

namespace mv {

// The sampling rate over 25 times bandHz, rounded down and held within 1 to 64. At 0.05 ms and 100
// Hz that is 20000 / 2500 = 8; at 0.1 ms and 500 Hz it is 0.8, raised to 1, so nothing is
// averaged.
int deconvolutionStep(double sampleIntervalMs, float bandHz) {
    // Negated comparisons, so that a NaN interval or band also gives 1 and never reaches the
    // conversion to int.
    if (!(sampleIntervalMs > 0.0) || !(bandHz > 0.0f)) return 1;
    const double step = 1000.0 / sampleIntervalMs / (kDecimatedRatePerBandHz * bandHz);
    // A hair added: 20 kHz stored as a float interval is 19999.9997 Hz.
    return static_cast<int>(std::clamp(std::floor(step + 1e-6), 1.0, 64.0));
}

namespace {

// Runs `measure` (findTemplateEvents or measureDeconvolutionNoise) over the recording's means of
// deconvolutionStep samples, the hum removed as `params` ask; with `readAhead` the next block is
// read on a second thread.
template <typename Measure>
auto overDecimated(const Recording& recording, const DetectParams& params, int& step,
                   Measure measure, bool readAhead = false) {
    // Handed back through the reference because positions are counted in means, and the caller
    // needs the step to turn them into recording samples.
    step = deconvolutionStep(recording.sampleIntervalMs(), params.detector.bandHz);
    DeconvolutionSetup setup;
    setup.sampleIntervalMs = recording.sampleIntervalMs() * step;
    setup.sign = params.diffTrigger < 0.0f ? -1 : 1;
    setup.settings = params.detector;
    setup.subSamples = step;
    const HumNotches hum = humNotchesFor(params, recording);
    const int by = step;
    // `first` and `count` are in means: with by = 8, three means from 10 on are read as samples 80
    // to 103. The buffers come in as Scratch, so the function itself keeps nothing between calls.
    const ReadAhead::Fill fill = [&recording, &hum, by](int64_t first, int count, float* out,
                                                        ReadAhead::Scratch& s) {
        s.fine.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(by));
        // The hum is taken out at the full rate, before the samples are averaged.
        readWindowWithoutHum(recording, hum, first * by, count * by, s.fine.data(), s.hum,
                             s.buffer);
        for (int i = 0; i < count; ++i) {
            const float* x = s.fine.data() + static_cast<std::ptrdiff_t>(i) * by;
            double sum = 0.0;
            for (int j = 0; j < by; ++j) sum += x[j];
            out[i] = static_cast<float>(sum / by);
        }
    };
    // Whole means only: 100003 samples at a step of 8 give 12500 means, and the last 3 samples are
    // not searched.
    const int64_t count = recording.sampleCount() / step;
    if (readAhead) {
        // The reader given to `measure` refers to `ahead`, so it is valid only until this block is
        // left.
        ReadAhead ahead(fill, count);
        return measure([&ahead](int64_t first, int n, float* out) { ahead.read(first, n, out); },
                       count, setup);
    }
    ReadAhead::Scratch scratch;
    return measure([&](int64_t first, int n, float* out) { fill(first, n, out, scratch); }, count,
                   setup);
}

}  // namespace

DeconvolutionOutcome findRecordingTemplateEvents(const Recording& recording,
                                                 const DetectParams& params, bool readAhead) {
    int step = 1;
    DeconvolutionOutcome found =
        overDecimated(recording, params, step, findTemplateEvents, readAhead);
    // The middle of the recording's samples each position stands for.
    for (int64_t& p : found.positions) p = p * step + step / 2;
    return found;
}

DeconvolutionNoise measureRecordingDeconvolutionNoise(const Recording& recording,
                                                      const DetectParams& params) {
    // Only receives the step; the result is returned as measured on the means, without rescaling.
    int step = 1;
    return overDecimated(recording, params, step, measureDeconvolutionNoise);
}

DeconvolutionOutcome findRecordingFitEvents(const Recording& recording,
                                            const DetectParams& params) {
    int step = 1;
    DeconvolutionOutcome found = overDecimated(recording, params, step, findTemplateFitEvents);
    // At a step of 8, mean 100 covers samples 800 to 807 and becomes 804; at a step of 1 the
    // position is unchanged.
    for (int64_t& p : found.positions) p = p * step + step / 2;
    return found;
}

DeconvolutionNoise measureRecordingFitNoise(const Recording& recording,
                                            const DetectParams& params) {
    int step = 1;
    return overDecimated(recording, params, step, measureTemplateFitNoise);
}

namespace {

// "NAME threshold T (S SD of the OF noise of N, measured ...)", T and N in `unit`.
std::string thresholdText(const DeconvolutionOutcome& found, float thresholdSd, const char* name,
                          const char* of, const char* unit) {
    // The fit passes an empty unit, as its criterion is a ratio of two like quantities.
    std::string text = std::string(name) + " threshold " + printF(found.threshold, 3) + unit +
                       " (" + printF(thresholdSd, 2) + " SD of the " + of + " noise of " +
                       printF(found.noiseSd, 3) + unit + ", measured " +
                       (found.noiseFromAllPoints ? "on all its points" : "where no event is") + ")";
    if (found.whitened) {
        text += ", whitened from " + std::to_string(found.quietStretches) + " quiet stretches of " +
                printF(kQuietSegmentMs / 1000.0, 1) + " s";
    }
    return text;
}

}  // namespace

std::string fitThresholdText(const DeconvolutionOutcome& found, float thresholdSd) {
    return thresholdText(found, thresholdSd, "template fit", "criterion's", "");
}

// Walks both lists once and relies on each being in increasing order. With near = 40, a = {1000,
// 2000} and b = {1010, 3000} give 1000 (both bits), 2000 (byA) and 3000 (byB). A match advances
// both indices, so an event pairs with at most one of the other list. The outputs are cleared
// first and must not be the input vectors.
void mergeMethods(const std::vector<int64_t>& a, char byA, const std::vector<int64_t>& b, char byB,
                  int64_t near, std::vector<int64_t>& positions, std::vector<char>& foundBy) {
    positions.clear();
    foundBy.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // The end checks come first so that an exhausted list is not indexed; the loop condition
        // ensures that the other one still has an element.
        if (j >= b.size() || (i < a.size() && a[i] <= b[j] - near)) {
            positions.push_back(a[i++]);
            foundBy.push_back(byA);
        } else if (i >= a.size() || b[j] < a[i] - near) {
            positions.push_back(b[j++]);
            foundBy.push_back(byB);
        } else {
            // Within reach of each other: one event, at a's place.
            positions.push_back(a[i++]);
            foundBy.push_back(static_cast<char>(byA | byB));
            ++j;
        }
    }
}

std::string deconvolutionThresholdText(const DeconvolutionOutcome& found, float thresholdSd) {
    return thresholdText(found, thresholdSd, "deconvolution", "deconvolved trace's", " pA");
}

namespace {

// The notes of one method's outcome as warnings naming the file; the last, when nothing usable
// came of it, says the derivative trigger is used instead (when no other method runs).
void warnNotes(const DeconvolutionOutcome& found, const Recording& recording, Host& host,
               bool fallBack) {
    // Notes of a usable outcome are shown too. The fallback clause goes on the last note only, so
    // three notes mention it once.
    for (std::size_t i = 0; i < found.notes.size(); ++i) {
        std::string reason = found.notes[i];
        if (!found.usable && fallBack && i + 1 == found.notes.size()) {
            reason += "; the derivative trigger was used instead";
        }
        fileWarningBox(host, recording.path() + ": " + reason,
                       {FileProblem::Kind::warning, recording.path(), reason});
    }
}

}  // namespace

// On false `out` is left untouched and may still hold an earlier run's events, so it must not be
// used then.
bool templateEventsForRun(const DetectParams& p, const Recording& recording, Host& host,
                          TemplateEvents& out, bool readAhead) {
    const bool deconvolution = usesDeconvolution(p.detector);
    const bool fit = usesTemplateFit(p.detector);
    if (!deconvolution && !fit) return false;
    DeconvolutionOutcome byDeconvolution, byFit;
    if (deconvolution) {
        byDeconvolution = findRecordingTemplateEvents(recording, p, readAhead);
        // With the fit also asked for, the fallback clause is held back here, because the fit may
        // still deliver; the fit's own call adds it when neither method is usable.
        warnNotes(byDeconvolution, recording, host, !fit);
    }
    if (fit) {
        byFit = findRecordingFitEvents(recording, p);
        warnNotes(byFit, recording, host, !deconvolution || !byDeconvolution.usable);
    }
    const bool withDeconvolution = deconvolution && byDeconvolution.usable;
    const bool withFit = fit && byFit.usable;
    if (!withDeconvolution && !withFit) return false;
    std::string text;
    if (withDeconvolution) {
        text = deconvolutionThresholdText(byDeconvolution, p.detector.thresholdSd);
        host.fileNote(recording.path(), text);
    }
    if (withFit) {
        const std::string line = fitThresholdText(byFit, p.detector.fitThresholdSd);
        host.fileNote(recording.path(), line);
        text += (text.empty() ? "" : "\n") + line;
    }
    out.thresholdText = text;
    out.derivativeToo = usesDerivative(p.detector);
    // Codes left from an earlier run must go even when none are added below, since an empty list
    // stands for deconvolution alone.
    out.foundBy.clear();
    if (withDeconvolution && withFit) {
        // 2 ms either way: both stand near the onset.
        const auto near = static_cast<int64_t>(std::lround(2.0 / recording.sampleIntervalMs()));
        // At 0.05 ms `near` is 40 samples. The floor of 1 matters at intervals above 4 ms, where
        // rounding gives 0 and two equal positions would be listed as two events.
        mergeMethods(byDeconvolution.positions, kFoundByTemplate, byFit.positions, kFoundByFit,
                     std::max<int64_t>(near, 1), out.positions, out.foundBy);
    } else if (withFit) {
        // The move comes first, so the codes are counted from out.positions; byFit.positions no
        // longer holds the list.
        out.positions = std::move(byFit.positions);
        out.foundBy.assign(out.positions.size(), kFoundByFit);
    } else {
        out.positions = std::move(byDeconvolution.positions);
    }
    return true;
}

void templateEventsOfFrame(const TemplateEvents& events, int frameNumber, int frameSamples,
                           std::size_t& first, std::vector<int>& out) {
    out.clear();
    // Frame numbers start at 1: frame 3 of 1000 samples starts at 2000. The cast precedes the
    // product, which could overflow an int in a long recording.
    const int64_t start = static_cast<int64_t>(frameNumber - 1) * frameSamples;
    const auto& p = events.positions;
    // Frames may be visited out of order (a frame list): start over when going back.
    if (first > p.size() || (first > 0 && p[first - 1] >= start)) first = 0;
    while (first < p.size() && p[first] < start) ++first;
    // `first` stays at the frame's first event while `i` runs on into the look-ahead, because
    // events there come up again in the next frame. With frames of 1000 samples, position 2500 is
    // 1500 for frame 2 and 500 for frame 3. The break relies on increasing positions.
    for (std::size_t i = first; i < p.size(); ++i) {
        const int64_t at = p[i] - start;
        if (at > frameSamples + kLookAhead - 1) break;
        out.push_back(static_cast<int>(at));
    }
}

}  // namespace mv

/*
 * Builds the summary of the average event: the mean and spread over time, the fitted curve and a
 * verdict in words. For a recording, events at selected isolated positions are read, averaged and
 * fitted, and the resulting shape is handed to the summary step. That step measures how much of
 * the average the curve explains, and copies the fit into the result only if every check passes.
 */
#include "summary/average_summary.h"

#include <cmath>
#include <cstdlib>

#include "base/number_format.h"
#include "summary/stretch_source.h"

namespace mv {

namespace {

// Time constants this close to the limits of the fit's search grid (rise 0.05 .. 10 ms, decay
// 0.5 .. 200 ms, refined by 20 % either way) are where the search stopped, not a minimum.
constexpr float kRiseLow = 0.06f, kRiseHigh = 8.3f;
// Each bound is the grid limit moved inwards by the 20 %: 0.05 * 1.2 = 0.06 and 0.5 * 1.2 = 0.6,
// while 10 / 1.2 and 200 / 1.2 are rounded down to 8.3 and 166.
constexpr float kDecayLow = 0.6f, kDecayHigh = 166.0f;
// Below this share of the average's variance (from the onset on) explained, there is no fit.
constexpr double kMinExplained = 0.5;

// Gives the first reason to reject the fit, or an empty string to accept it. The fallback case
// comes first because the later checks look at fitted values.
std::string why(const EventShapeFit& f, double explained) {
    if (f.fallback) {
        return "no fit: " + std::to_string(f.averaged) + " isolated Type I events, " +
               std::to_string(kMinAveragedEvents) + " needed";
    }
    // The peak must point the way the events do: with a negative sign, a peak of +5 pA is refused,
    // and so is a peak of exactly 0.
    if (f.peakPa == 0.0f || (f.peakPa < 0.0f) != (f.sign < 0)) {
        return "fit did not converge: no event-shaped deflection in the average";
    }
    if (f.riseTauMs < kRiseLow || f.riseTauMs > kRiseHigh || f.decayTauMs < kDecayLow ||
        f.decayTauMs > kDecayHigh) {
        return "fit did not converge: a time constant ran to the limit of the search";
    }
    // Written as a negation so that a NaN is refused as well. A share of 0.42 is reported as 42 %,
    // a negative one as 0.
    if (!(explained >= kMinExplained)) {
        return "fit did not converge: it explains " +
               formatSignificant(static_cast<float>(100.0 * std::max(explained, 0.0)), 2) +
               " % of the average";
    }
    return {};
}

}  // namespace

AverageSummary summariseAverage(const EventShapeFit& shape, float dt) {
    AverageSummary a;
    a.averaged = shape.averaged;
    a.mean = shape.average;
    a.sd = shape.spread;
    // Time 0 is the fitted onset, or the end of the lead-in when there is no fit. With preMs 5,
    // onsetMs 0.4 and dt 0.1, sample 54 lies at 0 ms.
    const float zero = shape.fallback ? shape.preMs : shape.preMs + shape.onsetMs;
    for (size_t k = 0; k < a.mean.size(); ++k) {
        a.timeMs.push_back(static_cast<float>(static_cast<double>(k) * dt) - zero);
    }
    const std::vector<float> curve = fittedCurve(shape, dt);
    double explained = 0.0;
    if (!curve.empty()) {
        double ss = 0.0, tot = 0.0, mean = 0.0;
        size_t n = 0;
        for (size_t k = 0; k < curve.size(); ++k) {
            // Samples before the onset count neither here nor in the sums below, so both passes
            // cover the same n samples.
            if (a.timeMs[k] < 0.0f) continue;
            mean += a.mean[k];
            ++n;
        }
        // The lower limit of 1 avoids a division by zero when no sample lies at or after the
        // onset.
        mean /= static_cast<double>(std::max<size_t>(n, 1));
        for (size_t k = 0; k < curve.size(); ++k) {
            if (a.timeMs[k] < 0.0f) continue;
            const double r = a.mean[k] - curve[k];
            ss += r * r;
            tot += (a.mean[k] - mean) * (a.mean[k] - mean);
        }
        // Squared residuals of 20 against a total of 100 give 0.8. A flat average has no variance
        // to explain and gets 0, which the verdict then rejects.
        explained = tot > 0.0 ? 1.0 - ss / tot : 0.0;
        a.residualRmsPa = std::sqrt(ss / static_cast<double>(std::max<size_t>(n, 1)));
    }
    a.verdict = why(shape, explained);
    // On rejection `fit` stays empty, which is how drawAveragePanel knows to leave out the curve
    // and its residual; the mean and SD are still there to draw.
    if (a.verdict.empty()) {
        a.fitted = true;
        a.riseTauMs = shape.riseTauMs;
        a.decayTauMs = shape.decayTauMs;
        a.peakPa = shape.peakPa;
        a.fit = curve;
        a.verdict = "fit: rise " + formatSignificant(a.riseTauMs, 3) + " ms, decay " +
                    formatSignificant(a.decayTauMs, 3) + " ms, residual " +
                    formatSignificant(static_cast<float>(a.residualRmsPa), 2) + " pA RMS";
    }
    return a;
}

AverageSummary averageOfRecording(const RecordingEvents& r, const Recording& recording) {
    const float dt = r.sampleIntervalMs;
    // Also catches a NaN; dt is a divisor further down.
    if (!(dt > 0.0f)) {
        AverageSummary a;
        a.verdict = "no average: the recording has no sample interval";
        return a;
    }
    std::vector<DetectedEvent> events;
    events.reserve(r.events.size());
    for (const SummaryEvent& e : r.events) {
        events.push_back({e.timeMs, e.amplitudePa, e.riseTimeMs, e.type});
    }
    AverageOptions options;
    options.averageFew = true;
    options.maxEvents = kMaxSummaryAveraged;
    options.quietBeforeMs = kQuietBeforeMs;
    options.realignRounds = 0;
    options.alignOnHalfRise = true;
    const std::vector<int64_t> positions = evenlySpread(
        isolatedTypeIPositions(events, dt, recording.sampleCount(), options.quietBeforeMs),
        kMaxSummaryAveraged);
    // Room for the average's window and the realignment of a slow rise as well.
    const auto before = static_cast<int64_t>(std::lround(3.0 * kAverageBeforeMs / dt));
    // Dividing by dt turns milliseconds into samples: a 10 ms window at 0.1 ms per sample gives
    // 1.2 * 10 / 0.1 = 120.
    const auto after = static_cast<int64_t>(std::lround(1.2 * kAverageAfterMs / dt));
    StretchSource source;
    source.read(recording, positions, before, after);
    // The source must have been filled by read before this call, as averageEvent takes its samples
    // from it.
    return summariseAverage(averageEvent(source, dt, events, eventSign(r), options), dt);
}

}  // namespace mv

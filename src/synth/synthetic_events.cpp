/*
 * Computes current traces from a description. synthesizeTrace lays down the baseline, drawing
 * noise in sample order from one seeded NormalSource, then adds the events and transients on top
 * with eventValue, which takes the peak time from eventPeakMs to scale a difference of
 * exponentials. poissonOnsets separately supplies onset times; it and the noise share openUnit for
 * their random numbers.
 */
#include "synth/synthetic_events.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Uniform in (0, 1), never 0, from one 32-bit draw.
double openUnit(std::mt19937& engine) {
    // The half step keeps the callers' logarithms finite: the smallest result is 0.5 / 2^32, about
    // 1.2e-10.
    return (static_cast<double>(engine()) + 0.5) / 4294967296.0;
}

}  // namespace

double NormalSource::next() {
    if (haveSpare) {
        haveSpare = false;
        return spare;
    }
    // Separate statements fix which draw is which; inside one expression the compiler could choose
    // the order.
    const double u1 = openUnit(engine);
    const double u2 = openUnit(engine);
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare = r * std::sin(kTwoPi * u2);
    haveSpare = true;
    return r * std::cos(kTwoPi * u2);
}

SyntheticEvent fastTransient(double onsetMs, float amplitudePa) {
    SyntheticEvent e;
    e.onsetMs = onsetMs;
    e.amplitudePa = amplitudePa;
    e.riseTauMs = 0.05f;
    e.decayTauMs = 0.3f;
    return e;
}

double eventPeakMs(const SyntheticEvent& e) {
    const double rise = e.riseTauMs, decay = e.decayTauMs;
    if (e.shape == EventShape::alpha) return decay;
    if (rise <= 0.0) return 0.0;
    if (rise == decay) return decay;
    // Here the slope of the difference is zero: rise 0.5 and decay 5 give 0.556 × ln 10 = 1.28 ms.
    // Equal constants would give 0 / 0, hence the case above.
    return rise * decay / (decay - rise) * std::log(decay / rise);
}

double eventValue(const SyntheticEvent& e, double t) {
    if (t < 0.0) return 0.0;
    const double a = e.amplitudePa, rise = e.riseTauMs, decay = e.decayTauMs;
    if (decay <= 0.0) return 0.0;
    if (e.shape == EventShape::alpha || rise == decay) {
        return a * (t / decay) * std::exp(1.0 - t / decay);
    }
    if (rise <= 0.0) return a * std::exp(-t / decay);
    const double tp = eventPeakMs(e);
    // With rise above decay both this and the numerator below are negative, so the amplitude keeps
    // its sign.
    const double peak = std::exp(-tp / decay) - std::exp(-tp / rise);
    return a * (std::exp(-t / decay) - std::exp(-t / rise)) / peak;
}

std::vector<float> synthesizeTrace(const SyntheticTrace& s) {
    const std::size_t n = s.sampleCount > 0 ? static_cast<std::size_t>(s.sampleCount) : 0;
    std::vector<float> out(n);
    NormalSource noise(s.seed);
    const double dt = s.sampleIntervalMs;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * dt;
        double v = s.holdingPa + s.driftPaPerS * t / 1000.0;
        if (s.wanderPa != 0.0f) v += s.wanderPa * std::sin(kTwoPi * t / s.wanderPeriodMs);
        if (s.noiseSdPa != 0.0f) v += s.noiseSdPa * noise.next();
        out[i] = static_cast<float>(v);
    }
    auto add = [&](const SyntheticEvent& e) {
        const double span = 15.0 * std::max<double>(e.riseTauMs, e.decayTauMs);
        // Clamped while still doubles, so an event that begins before the trace adds just its tail
        // and the index casts stay in range.
        const double from = std::max(std::ceil(e.onsetMs / dt), 0.0);
        const double to =
            std::min(std::floor((e.onsetMs + span) / dt), static_cast<double>(n) - 1.0);
        if (!(dt > 0.0) || !(from <= to)) return;  // NaN times and empty spans included
        for (int64_t i = static_cast<int64_t>(from); i <= static_cast<int64_t>(to); ++i) {
            out[static_cast<std::size_t>(i)] +=
                static_cast<float>(eventValue(e, static_cast<double>(i) * dt - e.onsetMs));
        }
    };
    for (const SyntheticEvent& e : s.events) add(e);
    for (const SyntheticEvent& e : s.transients) add(e);
    return out;
}

std::vector<double> poissonOnsets(double ratePerS, double startMs, double endMs, double minGapMs,
                                  uint32_t seed) {
    std::vector<double> onsets;
    if (!(ratePerS > 0.0)) return onsets;
    std::mt19937 engine(seed);
    const double meanGapMs = 1000.0 / ratePerS;
    double t = startMs;
    while (true) {
        const double gap = -meanGapMs * std::log(openUnit(engine));
        // The first onset is exempt from the minimum gap, having no predecessor. After it, a 3 ms
        // draw with a 10 ms minimum becomes 10.
        t += std::max(gap, onsets.empty() ? 0.0 : minGapMs);
        if (!(t < endMs)) break;
        onsets.push_back(t);
    }
    return onsets;
}

}  // namespace mv

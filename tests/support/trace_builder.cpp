#include "support/trace_builder.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mv::test {

namespace {

// The unscaled shape f(t), t in ms after the start, and the time of its peak.
double shape(const Psc& p, double t) {
    if (t <= 0.0) return 0.0;
    if (p.riseTauMs == p.decayTauMs) return t / p.riseTauMs * std::exp(1.0 - t / p.riseTauMs);
    return std::exp(-t / p.decayTauMs) - std::exp(-t / p.riseTauMs);
}

double peakTime(const Psc& p) {
    if (p.riseTauMs == p.decayTauMs) return p.riseTauMs;
    const double r = p.riseTauMs;
    const double d = p.decayTauMs;
    return r * d / (d - r) * std::log(d / r);
}

// The time in [lo, hi] where the normalised shape crosses `level`, rising when `rising`.
double crossing(const Psc& p, double level, double lo, double hi, bool rising) {
    const double top = shape(p, peakTime(p));
    for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
        const double mid = (lo + hi) / 2.0;
        const bool past = shape(p, mid) / top > level;
        if (past == rising) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return (lo + hi) / 2.0;
}

}  // namespace

double pscCurrent(const Psc& psc, double tMs) {
    return psc.amplitudePa * shape(psc, tMs - psc.startMs) / shape(psc, peakTime(psc));
}

PscShape pscShape(const Psc& psc) {
    PscShape s;
    s.peakMs = peakTime(psc);
    const double far = s.peakMs + 100.0 * psc.decayTauMs;
    auto rise = [&](double level) { return crossing(psc, level, 0.0, s.peakMs, true); };
    auto fall = [&](double level) { return crossing(psc, level, s.peakMs, far, false); };
    s.rise1090Ms = rise(0.9) - rise(0.1);
    s.width25Ms = fall(0.75) - rise(0.75);
    s.halfWidthMs = fall(0.5) - rise(0.5);
    s.width90Ms = fall(0.1) - rise(0.1);
    const double top = shape(psc, s.peakMs);
    const double area = psc.riseTauMs == psc.decayTauMs ? psc.riseTauMs * std::exp(1.0)
                                                        : psc.decayTauMs - psc.riseTauMs;
    s.chargePaMs = psc.amplitudePa * area / top;
    return s;
}

std::vector<float> buildCurrent(const CurrentPlan& plan) {
    const auto n = static_cast<size_t>(plan.samples);
    std::vector<double> sum(n, plan.baselinePa);
    const double dt = plan.dtMs;
    // Each PSC is added from its start over 40 decay time constants (exp(-40) ~ 4e-18).
    for (const Psc& p : plan.pscs) {
        const double from = std::max(0.0, std::floor(p.startMs / dt));
        const double to = std::min(static_cast<double>(n),
                                   std::ceil((p.startMs + 40.0 * p.decayTauMs) / dt) + 1.0);
        for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i) {
            sum[i] += pscCurrent(p, static_cast<double>(i) * dt);
        }
    }
    std::mt19937_64 rng(plan.seed);
    auto uniform = [&] { return (static_cast<double>(rng() >> 11) + 0.5) * 0x1.0p-53; };
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = sum[i];
        if (plan.noiseSdPa > 0.0) {
            const double r = std::sqrt(-2.0 * std::log(uniform()));
            v += plan.noiseSdPa * r * std::cos(2.0 * M_PI * uniform());
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

void loadFrame(const std::vector<float>& recording, int frameSamples, int frameNumber, float dtMs,
               float diffWindowMs, FrameTraces& traces) {
    const int readSamples = frameSamples + kStretchExtra;
    if (static_cast<int>(traces.current.size()) != readSamples) traces.allocate(readSamples);
    const long first = static_cast<long>(frameNumber - 1) * frameSamples - kLeadIn;
    const long total = static_cast<long>(recording.size());
    for (int i = 0; i < readSamples; ++i) {
        const long at = first + i;
        traces.current[static_cast<size_t>(i)] =
            at >= 0 && at < total ? recording[static_cast<size_t>(at)] : 0.0f;
    }
    if (frameNumber == 1) {
        for (int i = 0; i < kLeadIn; ++i)
            traces.current[static_cast<size_t>(i)] = traces.current[kLeadIn];
    }
    differentiate(traces, dtMs, diffWindowMs);
}

void differentiate(FrameTraces& traces, float dtMs, float diffWindowMs) {
    const int n = static_cast<int>(traces.current.size());
    const int k = static_cast<int>(static_cast<double>(diffWindowMs) / dtMs + 0.5);
    const float h = static_cast<float>(k) * dtMs;
    for (int i = n - 1; i >= k; --i) {
        traces.derivative[static_cast<size_t>(i)] =
            (traces.current[static_cast<size_t>(i)] - traces.current[static_cast<size_t>(i - k)]) /
            h;
    }
    for (int i = 0; i < k && i < n; ++i) traces.derivative[static_cast<size_t>(i)] = 0.0f;
}

}  // namespace mv::test

#include "quality/average_event.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"

namespace mv {

namespace {

constexpr double kPreMs = 6.0;
constexpr double kPostMs = 50.0;
constexpr double kBaselineFromMs = 6.0;
constexpr double kBaselineToMs = 3.0;

std::vector<double> logGrid(double from, double to, int count) {
    std::vector<double> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[static_cast<size_t>(i)] = from * std::pow(to / from, i / static_cast<double>(count - 1));
    }
    return v;
}

double unitPeak(double rise, double decay) {
    const double tPeak = std::log(decay / rise) * rise * decay / (decay - rise);
    return std::exp(-tPeak / decay) - std::exp(-tPeak / rise);
}

}  // namespace

double riseTime1090Ms(double riseTauMs, double decayTauMs) {
    const double peak = unitPeak(riseTauMs, decayTauMs);
    const double tPeak =
        std::log(decayTauMs / riseTauMs) * riseTauMs * decayTauMs / (decayTauMs - riseTauMs);
    auto crossing = [&](double fraction) {
        double lo = 0.0, hi = tPeak;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (lo + hi);
            const double v = (std::exp(-mid / decayTauMs) - std::exp(-mid / riseTauMs)) / peak;
            (v < fraction ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    return crossing(0.9) - crossing(0.1);
}

namespace {

struct Window {
    int64_t pre = 0, post = 0;  // samples before and after the alignment point
    int64_t b0 = 0, b1 = 0;     // baseline from b0 to b1 samples before it
};

// Mean of the stretches around `points`, each less its own baseline.
std::vector<float> averageAt(const std::vector<float>& current, const std::vector<int64_t>& points,
                             const Window& w) {
    std::vector<double> sum(static_cast<size_t>(w.pre + w.post + 1), 0.0);
    for (int64_t at : points) {
        double base = 0.0;
        for (int64_t k = at - w.b0; k < at - w.b1; ++k) base += current[static_cast<size_t>(k)];
        base /= static_cast<double>(w.b0 - w.b1);
        for (int64_t k = -w.pre; k <= w.post; ++k) {
            sum[static_cast<size_t>(k + w.pre)] += current[static_cast<size_t>(at + k)] - base;
        }
    }
    std::vector<float> average(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) {
        average[k] = static_cast<float>(sum[k] / static_cast<double>(points.size()));
    }
    return average;
}

// The unit difference of exponentials at samples 0 .. count-1 after its onset.
// The exponentials advance by a constant factor per sample, so no exponential is taken per
// sample.
std::vector<double> unitShape(double rise, double decay, float dt, size_t count) {
    const double peak = unitPeak(rise, decay);
    const double stepDecay = std::exp(-static_cast<double>(dt) / decay);
    const double stepRise = std::exp(-static_cast<double>(dt) / rise);
    std::vector<double> g(count);
    double a = 1.0, b = 1.0;
    for (size_t j = 0; j < count; ++j) {
        g[j] = (a - b) / peak;
        a *= stepDecay;
        b *= stepRise;
    }
    return g;
}

// Least squares over a grid of shapes: for each shape the best amplitude is a projection, so
// only the shape is searched. Keeps the best in `fit` when it beats `best`.
void searchGrid(EventShapeFit& fit, const Window& w, float dt, const std::vector<double>& rises,
                const std::vector<double>& decays, int64_t onsetFrom, int64_t onsetTo,
                int64_t onsetStep, double& best) {
    for (double rise : rises) {
        for (double decay : decays) {
            if (decay < 1.5 * rise) continue;
            const std::vector<double> g =
                unitShape(rise, decay, dt, static_cast<size_t>(w.post - onsetFrom + 1));
            for (int64_t on = onsetFrom; on <= onsetTo; on += onsetStep) {
                double ag = 0.0, gg = 0.0;
                for (int64_t k = on; k <= w.post; ++k) {
                    const double v = g[static_cast<size_t>(k - on)];
                    ag += v * fit.average[static_cast<size_t>(k + w.pre)];
                    gg += v * v;
                }
                const double gain = ag * ag / gg;  // reduction of the squared error
                if (gain > best) {
                    best = gain;
                    fit.riseTauMs = static_cast<float>(rise);
                    fit.decayTauMs = static_cast<float>(decay);
                    fit.onsetMs = static_cast<float>(static_cast<double>(on) * dt);
                    fit.peakPa = static_cast<float>(ag / gg);
                }
            }
        }
    }
}

// A coarse grid (30 rise constants 0.05 .. 10 ms, 40 decay constants 0.5 .. 200 ms, onsets every
// 2 samples from 3 ms before to 0.5 ms after the alignment point), then a fine one around its best
// (steps of 1 % over +-20 %, onsets +-3 samples). With `refineOnly` only the fine grid, around
// the shape `fit` holds.
void fitShape(EventShapeFit& fit, const Window& w, float dt, bool refineOnly) {
    double best = -1.0;
    if (!refineOnly) {
        searchGrid(fit, w, dt, logGrid(0.05, 10.0, 30), logGrid(0.5, 200.0, 40),
                   std::lround(-3.0 / dt), std::lround(0.5 / dt), 2, best);
    }
    const auto on = static_cast<int64_t>(std::lround(fit.onsetMs / dt));
    const double rise = fit.riseTauMs, decay = fit.decayTauMs;
    searchGrid(fit, w, dt, logGrid(rise / 1.2, rise * 1.2, 37),
               logGrid(decay / 1.2, decay * 1.2, 37), std::max<int64_t>(on - 3, -w.pre),
               std::min<int64_t>(on + 3, w.post - 1), 1, best);
}

// Moves each point by up to 1 ms to where the rise of the fitted shape matches best (the
// trigger of a noisy event comes early or late, which would smear the rise of the average).
void realign(const std::vector<float>& current, std::vector<int64_t>& points,
             const EventShapeFit& fit, const Window& w, float dt) {
    const auto reach = static_cast<int64_t>(std::lround(1.0 / dt));
    const auto onset = static_cast<int64_t>(std::lround(fit.onsetMs / dt));
    const auto span =
        static_cast<size_t>(std::lround(
            (riseTime1090Ms(fit.riseTauMs, fit.decayTauMs) + 3.0 * fit.riseTauMs) / dt)) +
        2;
    std::vector<double> g = unitShape(fit.riseTauMs, fit.decayTauMs, dt, span);
    // Template over the onset's lead-in too, less its mean: the score ignores the baseline.
    const auto lead = static_cast<size_t>(span / 2);
    g.insert(g.begin(), lead, 0.0);
    double mean = 0.0;
    for (double v : g) mean += v;
    mean /= static_cast<double>(g.size());
    for (double& v : g) v = (v - mean) * fit.sign;
    const auto n = static_cast<int64_t>(current.size());
    for (int64_t& at : points) {
        double best = -1e300;
        int64_t bestShift = 0;
        for (int64_t s = -reach; s <= reach; ++s) {
            const int64_t from = at + s + onset - static_cast<int64_t>(lead);
            if (from < 0 || from + static_cast<int64_t>(g.size()) >= n) continue;
            double score = 0.0;
            for (size_t k = 0; k < g.size(); ++k) {
                score += g[k] * current[static_cast<size_t>(from) + k];
            }
            if (score > best) {
                best = score;
                bestShift = s;
            }
        }
        const int64_t moved = at + bestShift;
        if (moved - w.pre - w.b0 >= 0 && moved + w.post < n) at = moved;
    }
}

}  // namespace

EventShapeFit averageEvent(const std::vector<float>& current, float dt,
                           const RecordingAnalysis& analysis, int sign) {
    EventShapeFit fit;
    fit.sign = sign < 0 ? -1 : 1;
    Window w;
    w.pre = static_cast<int64_t>(std::lround(kPreMs / dt));
    w.post = static_cast<int64_t>(std::lround(kPostMs / dt));
    w.b0 = static_cast<int64_t>(std::lround(kBaselineFromMs / dt));
    w.b1 = static_cast<int64_t>(std::lround(kBaselineToMs / dt));
    const auto n = static_cast<int64_t>(current.size());
    const auto margin = static_cast<int64_t>(std::lround(1.0 / dt));  // room to realign
    std::vector<int64_t> points;
    const auto& ev = analysis.events;
    for (size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].type != '1') continue;
        const double t = ev[i].timeMs;
        const bool crowded = (i > 0 && ev[i - 1].timeMs > t - kPreMs) ||
                             (i + 1 < ev.size() && ev[i + 1].timeMs < t + kPostMs);
        const auto at = static_cast<int64_t>(std::llround(t / dt));
        if (crowded || at - w.pre - w.b0 - margin < 0 || at + w.post + margin >= n) continue;
        points.push_back(at);
    }
    fit.averaged = static_cast<int>(points.size());
    fit.preMs = static_cast<float>(static_cast<double>(w.pre) * dt);
    if (fit.averaged < kMinAveragedEvents) {
        fit.fallback = true;
        fit.riseTauMs = 0.5f;
        fit.decayTauMs = 5.0f;
        fit.name = "fallback shape (rise 0.5 ms, decay 5 ms): only " +
                   std::to_string(fit.averaged) + " isolated Type I events, " +
                   std::to_string(kMinAveragedEvents) + " needed";
        return fit;
    }
    fit.average = averageAt(current, points, w);
    fitShape(fit, w, dt, false);
    realign(current, points, fit, w, dt);
    fit.average = averageAt(current, points, w);
    fitShape(fit, w, dt, true);
    fit.name = "average of " + std::to_string(fit.averaged) +
               " isolated Type I events, fitted rise " + formatSignificant(fit.riseTauMs, 3) +
               " ms, decay " + formatSignificant(fit.decayTauMs, 3) + " ms";
    return fit;
}

}  // namespace mv

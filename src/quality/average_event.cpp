#include "quality/average_event.h"

#include <algorithm>
#include <cmath>

#include "output/number_format.h"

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

EventShapeFit averageEvent(const std::vector<float>& current, float dt,
                           const RecordingAnalysis& analysis, int sign) {
    EventShapeFit fit;
    fit.sign = sign < 0 ? -1 : 1;
    const auto pre = static_cast<int64_t>(std::lround(kPreMs / dt));
    const auto post = static_cast<int64_t>(std::lround(kPostMs / dt));
    const auto b0 = static_cast<int64_t>(std::lround(kBaselineFromMs / dt));
    const auto b1 = static_cast<int64_t>(std::lround(kBaselineToMs / dt));
    const auto n = static_cast<int64_t>(current.size());
    std::vector<double> sum(static_cast<size_t>(pre + post + 1), 0.0);
    const auto& ev = analysis.events;
    for (size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].type != '1') continue;
        const double t = ev[i].timeMs;
        const bool crowded = (i > 0 && ev[i - 1].timeMs > t - kPreMs) ||
                             (i + 1 < ev.size() && ev[i + 1].timeMs < t + kPostMs);
        const auto at = static_cast<int64_t>(std::llround(t / dt));
        if (crowded || at - pre < 0 || at + post >= n) continue;
        double base = 0.0;
        for (int64_t k = at - b0; k < at - b1; ++k) base += current[static_cast<size_t>(k)];
        base /= static_cast<double>(b0 - b1);
        for (int64_t k = -pre; k <= post; ++k) {
            sum[static_cast<size_t>(k + pre)] += current[static_cast<size_t>(at + k)] - base;
        }
        ++fit.averaged;
    }
    fit.preMs = static_cast<float>(pre * dt);
    if (fit.averaged < kMinAveragedEvents) {
        fit.fallback = true;
        fit.riseTauMs = 0.5f;
        fit.decayTauMs = 5.0f;
        fit.name = "fallback shape (rise 0.5 ms, decay 5 ms): only " +
                   std::to_string(fit.averaged) + " isolated Type I events, " +
                   std::to_string(kMinAveragedEvents) + " needed";
        return fit;
    }
    fit.average.resize(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) {
        fit.average[k] = static_cast<float>(sum[k] / fit.averaged);
    }
    // Grid search: for each shape the best amplitude is a projection, so only the shape is
    // searched.
    const std::vector<double> rises = logGrid(0.05, 10.0, 30);
    const std::vector<double> decays = logGrid(0.5, 200.0, 40);
    const auto onsetFrom = static_cast<int64_t>(std::lround(-3.0 / dt));
    const auto onsetTo = static_cast<int64_t>(std::lround(0.5 / dt));
    double best = -1.0;
    std::vector<double> g(static_cast<size_t>(post - onsetFrom + 1));
    for (double rise : rises) {
        for (double decay : decays) {
            if (decay < 1.5 * rise) continue;
            const double peak = unitPeak(rise, decay);
            for (size_t j = 0; j < g.size(); ++j) {
                const double tt = static_cast<double>(j) * dt;
                g[j] = (std::exp(-tt / decay) - std::exp(-tt / rise)) / peak;
            }
            for (int64_t on = onsetFrom; on <= onsetTo; ++on) {
                double ag = 0.0, gg = 0.0;
                for (int64_t k = on; k <= post; ++k) {
                    const double v = g[static_cast<size_t>(k - on)];
                    ag += v * fit.average[static_cast<size_t>(k + pre)];
                    gg += v * v;
                }
                const double gain = ag * ag / gg;  // reduction of the squared error
                if (gain > best) {
                    best = gain;
                    fit.riseTauMs = static_cast<float>(rise);
                    fit.decayTauMs = static_cast<float>(decay);
                    fit.onsetMs = static_cast<float>(on * dt);
                    fit.peakPa = static_cast<float>(ag / gg);
                }
            }
        }
    }
    fit.name = "average of " + std::to_string(fit.averaged) +
               " isolated Type I events, fitted rise " + formatSignificant(fit.riseTauMs, 3) +
               " ms, decay " + formatSignificant(fit.decayTauMs, 3) + " ms";
    return fit;
}

}  // namespace mv

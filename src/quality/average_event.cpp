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

// The samples from `w.b0` (or `w.pre`, whichever reaches further) before `at` to `w.post`
// after it, as a pointer to the sample at `at`.
const float* windowAt(const SampleSource& samples, int64_t at, const Window& w) {
    const int64_t before = std::max(w.pre, w.b0);
    const float* p = samples.span(at - before, before + w.post + 1);
    return p ? p + before : nullptr;
}

double baselineAt(const float* c, const Window& w) {
    double base = 0.0;
    for (int64_t k = -w.b0; k < -w.b1; ++k) base += c[k];
    return base / static_cast<double>(w.b0 - w.b1);
}

// Mean of the stretches around `points`, each less its own baseline.
std::vector<float> averageAt(const SampleSource& samples, const std::vector<int64_t>& points,
                             const Window& w) {
    std::vector<double> sum(static_cast<size_t>(w.pre + w.post + 1), 0.0);
    for (int64_t at : points) {
        const float* c = windowAt(samples, at, w);
        const double base = baselineAt(c, w);
        for (int64_t k = -w.pre; k <= w.post; ++k) {
            sum[static_cast<size_t>(k + w.pre)] += c[k] - base;
        }
    }
    std::vector<float> average(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) {
        average[k] = static_cast<float>(sum[k] / static_cast<double>(points.size()));
    }
    return average;
}

// SD of the stretches about `average`, sample by sample (0 for a single stretch).
std::vector<float> spreadAt(const SampleSource& samples, const std::vector<int64_t>& points,
                            const Window& w, const std::vector<float>& average) {
    std::vector<double> sq(average.size(), 0.0);
    for (int64_t at : points) {
        const float* c = windowAt(samples, at, w);
        const double base = baselineAt(c, w);
        for (int64_t k = -w.pre; k <= w.post; ++k) {
            const auto i = static_cast<size_t>(k + w.pre);
            const double d = c[k] - base - average[i];
            sq[i] += d * d;
        }
    }
    std::vector<float> sd(sq.size(), 0.0f);
    if (points.size() < 2) return sd;
    for (size_t k = 0; k < sq.size(); ++k) {
        sd[k] = static_cast<float>(std::sqrt(sq[k] / static_cast<double>(points.size() - 1)));
    }
    return sd;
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
// (steps of 1 % over +-20 %, onsets +-3 samples), again around each new best while that lies on
// the fine grid's edge (at most 8 times). With `refineOnly` only the fine grids, around the shape
// `fit` holds.
void fitShape(EventShapeFit& fit, const Window& w, float dt, bool refineOnly) {
    double best = -1.0;
    if (!refineOnly) {
        searchGrid(fit, w, dt, logGrid(0.05, 10.0, 30), logGrid(0.5, 200.0, 40),
                   std::lround(-3.0 / dt), std::lround(0.5 / dt), 2, best);
    }
    // Rise and onset trade off, so the coarse grid's best can lie more than a step away from the
    // optimum: the fine grid moves on while its best sits on an edge.
    for (int round = 0; round < 8; ++round) {
        const auto on = static_cast<int64_t>(std::lround(fit.onsetMs / dt));
        const double rise = fit.riseTauMs, decay = fit.decayTauMs;
        searchGrid(fit, w, dt, logGrid(rise / 1.2, rise * 1.2, 37),
                   logGrid(decay / 1.2, decay * 1.2, 37), std::max<int64_t>(on - 3, -w.pre),
                   std::min<int64_t>(on + 3, w.post - 1), 1, best);
        const auto onEdge = [](double v, double centre) {
            return std::abs(std::log(v / centre)) > 0.99 * std::log(1.2);
        };
        const auto newOn = static_cast<int64_t>(std::lround(fit.onsetMs / dt));
        if (!onEdge(fit.riseTauMs, rise) && !onEdge(fit.decayTauMs, decay) &&
            std::abs(newOn - on) < 3) {
            break;
        }
    }
}

// Moves each point by up to 1 ms to where the rise of the fitted shape matches best (the
// trigger of a noisy event comes early or late, which would smear the rise of the average).
void realign(const SampleSource& samples, std::vector<int64_t>& points, const EventShapeFit& fit,
             const Window& w, float dt) {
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
    const int64_t n = samples.size();
    for (int64_t& at : points) {
        double best = -1e300;
        int64_t bestShift = 0;
        for (int64_t s = -reach; s <= reach; ++s) {
            const int64_t from = at + s + onset - static_cast<int64_t>(lead);
            // One sample past the template must exist too (the whole trace's old bound).
            const float* c = samples.span(from, static_cast<int64_t>(g.size()) + 1);
            if (!c) continue;
            double score = 0.0;
            for (size_t k = 0; k < g.size(); ++k) score += g[k] * c[k];
            if (score > best) {
                best = score;
                bestShift = s;
            }
        }
        const int64_t moved = at + bestShift;
        if (moved - w.pre - w.b0 >= 0 && moved + w.post < n && windowAt(samples, moved, w)) {
            at = moved;
        }
    }
}

// Moves each point to where its event, smoothed over 0.25 ms, first reaches half its peak above
// the baseline (the peak searched up to 5 ms after the point, the crossing back to 1 ms before
// it). A trigger falls early or late on the rise with the noise on the derivative where it
// crosses the level, which widened the rise of the average by 12 to 17 % on trains at SNR 10 to
// 20; the half-way point of a rise moves by the noise over the rise's steepest slope only.
void alignOnHalfRise(const SampleSource& samples, std::vector<int64_t>& points, const Window& w,
                     float dt, int sign) {
    const auto reach = static_cast<int64_t>(std::lround(1.0 / dt));
    const auto ahead = static_cast<int64_t>(std::lround(5.0 / dt));
    const int64_t half = std::max<int64_t>(1, std::lround(0.125 / dt));
    const int64_t n = samples.size();
    std::vector<double> smooth;
    for (int64_t& at : points) {
        const int64_t from = at - reach - half, count = reach + ahead + 2 * half + 1;
        const float* c = windowAt(samples, at, w);
        const float* s = samples.span(from, count);
        if (!c || !s) continue;
        const double base = baselineAt(c, w);
        // smooth[k] belongs to position at - reach + k.
        smooth.assign(static_cast<size_t>(reach + ahead + 1), 0.0);
        for (size_t k = 0; k < smooth.size(); ++k) {
            double sum = 0.0;
            for (int64_t j = 0; j <= 2 * half; ++j) sum += s[static_cast<int64_t>(k) + j];
            smooth[k] = sign * (sum / static_cast<double>(2 * half + 1) - base);
        }
        const auto peak = std::max_element(smooth.begin(), smooth.end());
        if (*peak <= 0.0) continue;
        auto k = peak;
        while (k != smooth.begin() && *(k - 1) >= 0.5 * *peak) --k;
        if (k == smooth.begin()) continue;  // no rise within reach: leave it where it is
        const int64_t moved = at - reach + (k - smooth.begin());
        if (moved - w.pre - w.b0 >= 0 && moved + w.post < n && windowAt(samples, moved, w)) {
            at = moved;
        }
    }
}

Window windowFor(float dt) {
    Window w;
    w.pre = static_cast<int64_t>(std::lround(kPreMs / dt));
    w.post = static_cast<int64_t>(std::lround(kPostMs / dt));
    w.b0 = static_cast<int64_t>(std::lround(kBaselineFromMs / dt));
    w.b1 = static_cast<int64_t>(std::lround(kBaselineToMs / dt));
    return w;
}

}  // namespace

std::vector<int64_t> isolatedTypeIPositions(const std::vector<DetectedEvent>& ev, float dt,
                                            int64_t n, double quietBeforeMs) {
    const Window w = windowFor(dt);
    const auto margin = static_cast<int64_t>(std::lround(1.0 / dt));  // room to realign
    std::vector<int64_t> points;
    for (size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].type != '1') continue;
        const double t = ev[i].timeMs;
        const bool crowded = (i > 0 && ev[i - 1].timeMs > t - quietBeforeMs) ||
                             (i + 1 < ev.size() && ev[i + 1].timeMs < t + kPostMs);
        const auto at = static_cast<int64_t>(std::llround(t / dt));
        if (crowded || at - w.pre - w.b0 - margin < 0 || at + w.post + margin >= n) continue;
        points.push_back(at);
    }
    return points;
}

std::vector<int64_t> evenlySpread(const std::vector<int64_t>& positions, int maxEvents) {
    if (maxEvents <= 0 || positions.size() <= static_cast<size_t>(maxEvents)) return positions;
    const auto cap = static_cast<size_t>(maxEvents);
    std::vector<int64_t> kept;
    kept.reserve(cap);
    for (size_t i = 0; i < cap; ++i) kept.push_back(positions[i * positions.size() / cap]);
    return kept;
}

EventShapeFit averageEvent(const SampleSource& samples, float dt,
                           const std::vector<DetectedEvent>& events, int sign,
                           const AverageOptions& options) {
    EventShapeFit fit;
    fit.sign = sign < 0 ? -1 : 1;
    const Window w = windowFor(dt);
    std::vector<int64_t> points =
        isolatedTypeIPositions(events, dt, samples.size(), options.quietBeforeMs);
    // Stretches the source does not hold are left out (a source of stretches holds them all).
    std::erase_if(points, [&](int64_t at) { return !windowAt(samples, at, w); });
    points = evenlySpread(points, options.maxEvents);
    fit.averaged = static_cast<int>(points.size());
    fit.preMs = static_cast<float>(static_cast<double>(w.pre) * dt);
    if (fit.averaged < kMinAveragedEvents) {
        fit.fallback = true;
        fit.riseTauMs = 0.5f;
        fit.decayTauMs = 5.0f;
        fit.name = "fallback shape (rise 0.5 ms, decay 5 ms): only " +
                   std::to_string(fit.averaged) + " isolated Type I events, " +
                   std::to_string(kMinAveragedEvents) + " needed";
        if (options.averageFew && !points.empty()) {
            fit.average = averageAt(samples, points, w);
            fit.spread = spreadAt(samples, points, w, fit.average);
        }
        return fit;
    }
    if (options.alignOnHalfRise) alignOnHalfRise(samples, points, w, dt, fit.sign);
    fit.average = averageAt(samples, points, w);
    fitShape(fit, w, dt, false);
    for (int round = 0; round < options.realignRounds; ++round) {
        realign(samples, points, fit, w, dt);
        fit.average = averageAt(samples, points, w);
        fitShape(fit, w, dt, true);
    }
    fit.spread = spreadAt(samples, points, w, fit.average);
    fit.name = "average of " + std::to_string(fit.averaged) +
               " isolated Type I events, fitted rise " + formatSignificant(fit.riseTauMs, 3) +
               " ms, decay " + formatSignificant(fit.decayTauMs, 3) + " ms";
    return fit;
}

EventShapeFit averageEvent(const std::vector<float>& current, float dt,
                           const RecordingAnalysis& analysis, int sign) {
    return averageEvent(WholeTrace(current), dt, analysis.events, sign, AverageOptions{});
}

std::vector<float> fittedCurve(const EventShapeFit& fit, float dt) {
    if (fit.fallback || fit.average.empty()) return {};
    const Window w = windowFor(dt);
    const auto onset = static_cast<int64_t>(std::lround(fit.onsetMs / dt));
    const std::vector<double> g =
        unitShape(fit.riseTauMs, fit.decayTauMs, dt,
                  static_cast<size_t>(std::max<int64_t>(w.post - onset + 1, 0)));
    std::vector<float> curve(fit.average.size(), 0.0f);
    for (int64_t k = std::max(onset, -w.pre); k <= w.post; ++k) {
        curve[static_cast<size_t>(k + w.pre)] =
            static_cast<float>(fit.peakPa * g[static_cast<size_t>(k - onset)]);
    }
    return curve;
}

}  // namespace mv

/*
 * Measures how often noise alone would fire the trigger and turns that into a proposed level.
 * proposeTrigger runs countQuietTriggers over the same derivative at a ladder of levels, fits a
 * line to the logarithms of the rates, and then climbs in level until ratePerMinute falls below
 * the target. Without a usable fit it falls back to the floor level.
 */
#include "quality/trigger_proposal.h"

#include <algorithm>
#include <cmath>

#include "detect/sample_counts.h"

namespace mv {

double FalseTriggerModel::ratePerMinute(double levelSd) const {
    // Without a fit the 0 means "not known", not "no false triggers".
    return fitted ? std::exp(intercept + slope * levelSd * levelSd) : 0.0;
}

int countQuietTriggers(const std::vector<float>& derivative, const std::vector<uint8_t>& quiet,
                       int sign, float thr, int m) {
    enum { Idle, Above, Refractory } state = Idle;
    const double rearm = 0.8 * thr;
    size_t start = 0;
    int count = 0;
    for (size_t t = 0; t < derivative.size(); ++t) {
        if (!quiet[t]) {
            // A run must not continue across a gap, and a trigger before the gap does not block
            // one after it.
            state = Idle;
            continue;
        }
        const double d = sign * static_cast<double>(derivative[t]);
        // Re-arming needs a fall below 80 %: after a trigger at level 10, a dip to 9 changes
        // nothing, one to 7.9 allows the next.
        if (state == Refractory && rearm > d) state = Idle;
        if (d > thr) {
            if (state == Idle) {
                start = t;
                state = Above;
            }
            // Tested in the same pass that sets `start`, so m = 0 triggers on the first sample
            // beyond the level; m = 2 needs three in a row.
            if (state == Above && t - start >= static_cast<size_t>(m)) {
                ++count;
                state = Refractory;
            }
        } else if (state == Above) {
            state = Idle;
        }
    }
    return count;
}

TriggerProposal proposeTrigger(const std::vector<float>& derivative, const NoiseEstimate& noise,
                               const std::vector<uint8_t>& counted, int sign,
                               float sampleIntervalMs, float triggerDurationMs,
                               double targetPerMinute) {
    TriggerProposal p;
    sign = sign < 0 ? -1 : 1;
    p.triggerRun = std::max(0, truncCount(triggerDurationMs, sampleIntervalMs));
    FalseTriggerModel& model = p.model;
    const auto quietCount = std::count(counted.begin(), counted.end(), 1);
    model.quietMinutes = static_cast<double>(quietCount) * sampleIntervalMs / 60000.0;
    if (noise.sd > 0.0f && model.quietMinutes > 0.0) {
        // Steps of 0.25 are exact in binary, so this gives 24 levels ending at 6, each a full pass
        // over the derivative.
        for (float u = 0.25f; u <= 6.0f + 1e-3f; u += 0.25f) {
            model.levelsSd.push_back(u);
            model.counts.push_back(
                countQuietTriggers(derivative, counted, -sign, u * noise.sd, p.triggerRun));
        }
    }
    // Weighted least squares of ln(rate) on level²; the weight of a point is its count, the
    // inverse variance of the logarithm of a Poisson count.
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int points = 0;
    for (size_t i = 0; i < model.levelsSd.size(); ++i) {
        // The minimum count also keeps log(0) out of the sums.
        if (model.levelsSd[i] < kFitFromSd || model.counts[i] < 10) continue;
        const double w = model.counts[i];
        const double x = static_cast<double>(model.levelsSd[i]) * model.levelsSd[i];
        const double y = std::log(model.counts[i] / model.quietMinutes);
        sw += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
        ++points;
    }
    // Zero when the points share one level, which fixes no slope.
    const double det = sw * sxx - sx * sx;
    if (points >= 2 && det > 0.0) {
        model.slope = (sw * sxy - sx * sy) / det;
        model.intercept = (sy - model.slope * sx) / sw;
        // A rate that does not fall with the level would send the search below up to its limit of
        // 20.
        model.fitted = model.slope < 0.0;
    }
    float level = kFloorLevelSd;
    if (model.fitted) {
        // With intercept 5, slope -1 and a target of 1, the rate is 1.17 at 2.20 and 0.94 at 2.25,
        // so 2.25 is taken.
        level = 1.0f;
        while (level < 20.0f && model.ratePerMinute(level) >= targetPerMinute) level += 0.05f;
    }
    p.levelSd = level;
    p.falsePerMinute = model.ratePerMinute(level);
    p.diffTrigger = static_cast<float>(sign) * level * noise.sd;
    const float pct = 100.0f / level;  // start level = one noise SD
    // In steps of 5 %: level 3 gives 33.3, rounded to 35; level 1 gives 100, held at 50.
    p.startLevelPct = std::clamp(std::round(pct / 5.0f) * 5.0f, 5.0f, 50.0f);
    return p;
}

}  // namespace mv

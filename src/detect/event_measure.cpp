#include "detect/event_measure.h"

#include <algorithm>

namespace mv {

namespace {

// The amplitude levels of one event and the excursions of the current from its baseline.
struct Levels {
    Levels(const Stretch& x, int s, float dt, const EventWork& ev)
        : x(x), s(s), dt(dt), baseline(ev.baseline) {
        const double a = ev.amplitude();
        l90 = 0.9 * a;
        l75 = 0.75 * a;
        l50 = 0.5 * a;
        l10 = 0.1 * a;
    }
    double excursion(int t) const {
        return static_cast<double>(x.current[t]) - static_cast<double>(baseline);
    }
    // The current at t is below level l: its size in the direction of s falls short of it.
    bool below(double l, double d) const { return s * l > d; }
    bool above(double l, double d) const { return s * l < d; }
    Crossing cross(int t1, int t2, double l) const {
        const double step = static_cast<double>(dt);
        return {crossingTime(t1 * step, excursion(t1), t2 * step, excursion(t2), l), true};
    }

    const Stretch& x;
    int s;
    float dt;
    float baseline;
    double l90, l75, l50, l10;
};

}  // namespace

double crossingTime(double x1, double y1, double x2, double y2, double level) {
    if (y1 == y2) return (x1 + x2) / 2.0;
    return x1 + (level - y1) / (y2 - y1) * (x2 - x1);
}

void measureRise(const Stretch& x, int s, float dt, EventWork& ev) {
    const Levels lv(x, s, dt, ev);
    for (int t = ev.peakPosition - 1; t > Stretch::first(); --t) {
        const double d = s * lv.excursion(t);
        if (lv.below(lv.l90, d) && !ev.rise90.set) ev.rise90 = lv.cross(t, t + 1, lv.l90);
        if (lv.above(lv.l90, d) && ev.rise90.set) ev.rise90.set = false;
        if (lv.below(lv.l50, d) && !ev.rise50.set) ev.rise50 = lv.cross(t, t + 1, lv.l50);
        if (lv.below(lv.l75, d) && !ev.rise75.set) ev.rise75 = lv.cross(t, t + 1, lv.l75);
        if (lv.below(lv.l10, d) && !ev.rise10.set) {
            ev.rise10 = lv.cross(t, t + 1, lv.l10);
            if (ev.rise90.set) {
                ev.riseTimeMs = static_cast<float>(ev.rise90.timeMs - ev.rise10.timeMs);
            }
            break;
        }
    }
}

void measureDecay(const Stretch& x, int s, float dt, EventWork& ev) {
    const Levels lv(x, s, dt, ev);
    const int end = ev.hasNext ? std::min(ev.next, x.end()) : x.end();
    bool crossed = false;  // the current has gone past the baseline
    for (int t = std::max(ev.peakPosition, Stretch::first() + 1); t < end; ++t) {
        const double d = s * lv.excursion(t);
        if (lv.below(lv.l75, d) && !ev.decay75.set) {
            ev.decay75 = lv.cross(t, t - 1, lv.l75);
            if (ev.rise75.set) {
                ev.width25Ms = static_cast<float>(ev.decay75.timeMs - ev.rise75.timeMs);
            }
        }
        if (lv.below(lv.l50, d) && !ev.decay50.set) {
            ev.decay50 = lv.cross(t, t - 1, lv.l50);
            if (ev.rise50.set) {
                ev.halfWidthMs = static_cast<float>(ev.decay50.timeMs - ev.rise50.timeMs);
            }
            ev.current50Decay = x.current[t];
        }
        // Past the baseline no crossing is re-armed any more (the 50 % and 10 % ones are locked);
        // with a 10 % width in hand the walk is done.
        if (d < 0.0) {
            crossed = true;
            if (ev.width90Ms > 0.0f) break;
        }
        if (lv.above(lv.l50, d) && ev.decay50.set && !crossed) ev.decay50.set = false;
        if (lv.below(lv.l10, d) && !ev.decay10.set) {
            ev.decay10 = lv.cross(t, t - 1, lv.l10);
            if (ev.rise10.set) {
                ev.width90Ms = static_cast<float>(ev.decay10.timeMs - ev.rise10.timeMs);
            }
            ev.current10Decay = x.current[t];
        }
        if (lv.above(lv.l10, d) && ev.decay10.set && !crossed) ev.decay10.set = false;
    }
}

float eventCharge(const Stretch& x, float dt, const EventWork& ev) {
    if (ev.type != 1) return kNotMeasured;
    const int from = std::max(ev.trigger, Stretch::first());
    // The window ends before the next trigger, or else at the end of the stretch or of the
    // data, whichever comes first: what lies past the data is only its last sample repeated.
    const int to = std::min(ev.hasNext ? std::min(ev.next - 1, x.last()) : x.last(), x.lastData);
    if (to < from) return kNotMeasured;
    double sum = 0.0;
    for (int t = from; t <= to; ++t) {
        sum += static_cast<double>(x.current[t]) - static_cast<double>(ev.baseline);
    }
    return static_cast<float>(sum * static_cast<double>(dt));
}

}  // namespace mv

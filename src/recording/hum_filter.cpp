#include "recording/hum_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/numerics.h"
#include "fourier/real_fft.h"

namespace mv {

HumNotches humNotches(double mainsHz, double sampleIntervalMs, float lowPassHz) {
    HumNotches n;
    if (!(mainsHz > 0.0) || !std::isfinite(mainsHz) || !(sampleIntervalMs > 0.0)) return n;
    const double rateHz = 1000.0 / sampleIntervalMs;
    double topHz = 0.45 * rateHz;
    if (lowPassHz > 0.0f) topHz = std::min(topHz, static_cast<double>(lowPassHz));
    n.mainsHz = mainsHz;
    for (int k = 1; k <= kMaxHumHarmonics && k * mainsHz < topHz; ++k) {
        // The notch of the audio-EQ cookbook: zeros on the unit circle at the harmonic, poles
        // just inside it; the -3 dB width is the harmonic / Q.
        const double w0 = 2.0 * std::numbers::pi * k * mainsHz / rateHz;
        const double alpha = std::sin(w0) / (2.0 * kNotchQ);
        const int i = n.harmonics++;
        n.b0[i] = 1.0 / (1.0 + alpha);
        n.a1[i] = -2.0 * std::cos(w0) / (1.0 + alpha);
        n.a2[i] = (1.0 - alpha) / (1.0 + alpha);
        // The poles' radius is sqrt(a2): a start is forgotten as r^n; eight time constants.
        const double tau = -1.0 / std::log(std::sqrt(n.a2[i]));
        n.settle[i] = static_cast<int>(std::ceil(8.0 * tau));
        n.warmUp = std::max(n.warmUp, n.settle[i]);
    }
    return n;
}

namespace {

// Four doubles and four floats (GCC and clang vector extension), one lane per signal. Each lane
// multiplies and adds on its own, in the same order as a plain loop, without fused multiply-add:
// the same results to the bit on every processor.
typedef double Quad __attribute__((vector_size(32)));
typedef float Quad32 __attribute__((vector_size(16)));

// The notches over x[0 .. count-1], four signals interleaved (x[i] holds sample i of each).
// They run as a cascade, notch k one sample behind notch k - 1: each step works on every notch
// at once, so their recursions (each waiting on its own last output) overlap instead of running
// one pass after another. Each notch and sample has the arithmetic of a pass of its own.
inline __attribute__((always_inline)) void cascade(const HumNotches& n, Quad32* x, int count) {
    const int h = n.harmonics;
    int start[kMaxHumHarmonics];
    Quad x1[kMaxHumHarmonics], x2[kMaxHumHarmonics], y1[kMaxHumHarmonics], y2[kMaxHumHarmonics];
    Quad b0[kMaxHumHarmonics], a1[kMaxHumHarmonics], a2[kMaxHumHarmonics];
    for (int k = 0; k < h; ++k) {
        start[k] = std::max(0, n.warmUp - n.settle[k]);
        b0[k] = Quad{} + n.b0[k];
        a1[k] = Quad{} + n.a1[k];
        a2[k] = Quad{} + n.a2[k];
    }
    for (int step = 0; step < count + h - 1; ++step) {
        for (int k = 0; k < h; ++k) {
            const int i = step - k;  // the sample notch k filters at this step
            if (i < start[k] || i >= count) continue;
            const Quad v = __builtin_convertvector(x[i], Quad);
            if (i == start[k]) {
                // At rest on its first sample: the notch passes a constant unchanged.
                x1[k] = x2[k] = y1[k] = y2[k] = v;
            }
            const Quad y = b0[k] * (v + x2[k]) + a1[k] * (x1[k] - y1[k]) - a2[k] * y2[k];
            x2[k] = x1[k];
            x1[k] = v;
            y2[k] = y1[k];
            y1[k] = y;
            x[i] = __builtin_convertvector(y, Quad32);
        }
    }
}

void cascadePlain(const HumNotches& n, Quad32* x, int count) {
    cascade(n, x, count);
}

#if defined(__x86_64__)
// Chosen by a test of the processor, as the low-pass filter's loop is: AVX2 holds a Quad in one
// register (no FMA: the target adds only the wider vectors).
__attribute__((target("avx2"))) void cascadeAvx2(const HumNotches& n, Quad32* x, int count) {
    cascade(n, x, count);
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

void runCascade(const HumNotches& n, Quad32* x, int count) {
#if defined(__x86_64__)
    static const bool avx2 = hasAvx2();
    if (avx2) {
        cascadeAvx2(n, x, count);
        return;
    }
#endif
    cascadePlain(n, x, count);
}

}  // namespace

void removeHumSideBySide(const HumNotches& n, float* const* stretches, int lanes, int count) {
    if (n.harmonics == 0 || count <= 0 || lanes <= 0) return;
    lanes = std::min(lanes, kHumLanes);
    std::vector<Quad32> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (int l = 0; l < kHumLanes; ++l) x[i][l] = l < lanes ? stretches[l][i] : 0.0f;
    }
    runCascade(n, x.data(), count);
    for (int i = 0; i < count; ++i) {
        for (int l = 0; l < lanes; ++l) stretches[l][i] = x[i][l];
    }
}

void removeHum(const HumNotches& n, float* samples, int count) {
    removeHumSideBySide(n, &samples, 1, count);
}

MainsLine measureMainsLine(const HumWindowReader& read, int64_t sampleCount,
                           double sampleIntervalMs) {
    MainsLine line;
    const double rateHz = 1000.0 / sampleIntervalMs;
    if (!(sampleIntervalMs > 0.0) || !std::isfinite(rateHz) ||
        static_cast<double>(sampleCount) < rateHz || rateHz < 2.5 * kMainsHighHz) {
        line.reason = "the recording is too short (under 1 s) to measure the mains frequency";
        return line;
    }
    const double most = std::min(static_cast<double>(sampleCount), 16.0 * rateHz);
    std::size_t n = 2;
    while (static_cast<double>(2 * n) <= most) n *= 2;
    RealFft fft(n);
    std::vector<float> x(n);
    read((sampleCount - static_cast<int64_t>(n)) / 2, static_cast<int>(n), x.data());
    // Mean and slope out, so that drift does not leak into the band; then the Hann window.
    double sx = 0.0, st = 0.0;
    const double mid = 0.5 * static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) sx += x[i];
    const double mean = sx / static_cast<double>(n);
    double stt = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) - mid;
        st += t * (x[i] - mean);
        stt += t * t;
    }
    const double slope = st / stt;
    const std::vector<double> hann = hannWindow(n);
    auto samples = fft.samples();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) - mid;
        const double w = hann[i];
        samples[i] = static_cast<float>((x[i] - mean - slope * t) * w);
    }
    fft.forward();
    const auto spectrum = fft.spectrum();
    const double binHz = rateHz / static_cast<double>(n);
    auto power = [&](std::size_t k) { return static_cast<double>(std::norm(spectrum[k])); };
    const auto binOf = [&](double hz) { return static_cast<std::size_t>(std::lround(hz / binHz)); };
    const std::size_t lo = binOf(kMainsLowHz), hi = binOf(kMainsHighHz);
    std::size_t peak = lo;
    for (std::size_t k = lo; k <= hi; ++k) {
        if (power(k) > power(peak)) peak = k;
    }
    // The line must stand out of the noise around it (40-70 Hz without the line's own bins).
    std::vector<double> around;
    for (std::size_t k = binOf(40.0); k <= binOf(70.0) && k + 1 < spectrum.size(); ++k) {
        if (k + 3 < peak || k > peak + 3) around.push_back(power(k));
    }
    const double median = upperMedian(around);
    if (!(power(peak) > 100.0 * median) || peak == 0 || peak + 1 >= spectrum.size()) {
        line.reason = "no mains hum line found between 45 and 65 Hz";
        return line;
    }
    // A Hann-windowed line is close to a Gaussian over its three highest bins: the parabola
    // through their logarithms peaks within a few hundredths of a bin of the line.
    const double l = std::log(power(peak - 1) + 1e-30), c = std::log(power(peak) + 1e-30),
                 r = std::log(power(peak + 1) + 1e-30);
    const double denominator = l - 2.0 * c + r;
    const double shift = denominator < 0.0 ? 0.5 * (l - r) / denominator : 0.0;
    line.hz = (static_cast<double>(peak) + std::clamp(shift, -0.5, 0.5)) * binHz;
    return line;
}

}  // namespace mv

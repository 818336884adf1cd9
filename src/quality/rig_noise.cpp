/*
 * Looks for mains hum and for excess low-frequency noise in a current trace, both from averaged
 * power spectra. The hum search uses long segments spread over the whole trace for fine frequency
 * resolution; the colour measurement uses shorter ones lying wholly in quiet stretches. Hum is
 * searched first because the colour measurement leaves out the bins near its lines. Input that is
 * too short, too slowly sampled or inconsistent returns the default result, with nothing found or
 * measured.
 */
#include "quality/rig_noise.h"

#include <algorithm>
#include <cmath>

#include "base/numerics.h"
#include "fourier/real_fft.h"

namespace mv {

namespace {

constexpr double kHumResolutionHz = 0.5;     // at most, for the line search
constexpr double kColourResolutionHz = 5.0;  // at most, for the quiet stretches
constexpr int kMaxHumSegments = 16;
constexpr int kMaxColourSegments = 256;
constexpr int kMinColourSegments = 8;
constexpr int kMaxHarmonic = 10;
constexpr double kFloorHalfWidthHz = 8.0;  // neighbours of a line
constexpr double kLineHalfWidthHz = 1.5;   // left out of its neighbours

// Doubles the length until a bin is no wider than the resolution, which must be positive. At 10
// kHz, 0.5 Hz gives 32768 samples (bins of 0.31 Hz) and 5 Hz gives 2048 (4.9 Hz).
size_t powerOfTwoFor(double sampleRateHz, double resolutionHz) {
    size_t n = 2;
    while (sampleRateHz / static_cast<double>(n) > resolutionHz) n *= 2;
    return n;
}

// Averaged periodogram (Hann window, mean removed) of the segments starting at `starts`, scaled
// so that white noise of variance v gives v in every bin.
std::vector<double> averagePower(const std::vector<float>& x, const std::vector<size_t>& starts,
                                 size_t n) {
    // Each start must leave n samples before the end of x, and there must be at least one start,
    // since the final scale divides by their number. Neither is checked here; both callers see to
    // it.
    RealFft fft(n);
    const std::vector<double> hann = hannWindow(n);
    std::vector<float> window(n);
    double windowPower = 0.0;
    for (size_t i = 0; i < n; ++i) {
        window[i] = static_cast<float>(hann[i]);
        // Summed from the rounded float weights that are actually applied, so the scale matches
        // them.
        windowPower += static_cast<double>(window[i]) * window[i];
    }
    std::vector<double> power(fft.bins(), 0.0);
    for (const size_t start : starts) {
        double mean = 0.0;
        for (size_t i = 0; i < n; ++i) mean += x[start + i];
        // Without removing the mean, a holding current would leak through the window into the
        // lowest bins.
        mean /= static_cast<double>(n);
        const auto samples = fft.samples();
        for (size_t i = 0; i < n; ++i)
            samples[i] = static_cast<float>((x[start + i] - mean) * window[i]);
        fft.forward();
        const auto spectrum = fft.spectrum();
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(spectrum[k]);
    }
    const double scale = 1.0 / (windowPower * static_cast<double>(starts.size()));
    for (double& p : power) p *= scale;
    return power;
}

struct Line {
    size_t peak = 0;
    double floor = 0.0;
    double excess = 0.0;  // power of the line above the floor, summed over its bins
    double db = 0.0;
};

// The strongest bin within `searchHz` of `centreHz` and its standing over the neighbours.
Line lineNear(const std::vector<double>& power, double binHz, double centreHz, double searchHz) {
    Line line;
    const auto bin = [&](double hz) {
        // Clamped to bin 1 and the last bin, so the search never reaches the zero-frequency bin or
        // runs off the spectrum.
        return static_cast<size_t>(
            std::clamp(std::lround(hz / binHz), 1L, static_cast<long>(power.size()) - 1));
    };
    const size_t from = bin(centreHz - searchHz), to = bin(centreHz + searchHz);
    line.peak = from;
    for (size_t k = from; k <= to; ++k)
        if (power[k] > power[line.peak]) line.peak = k;
    const double peakHz = static_cast<double>(line.peak) * binHz;
    std::vector<double> neighbours;
    for (size_t k = bin(peakHz - kFloorHalfWidthHz); k <= bin(peakHz + kFloorHalfWidthHz); ++k) {
        if (std::abs(static_cast<double>(k) * binHz - peakHz) > kLineHalfWidthHz)
            neighbours.push_back(power[k]);
    }
    // A median, unlike a mean, is hardly raised by another narrow line among the neighbours.
    line.floor = upperMedian(neighbours);
    // A floor of zero or NaN leaves db at 0, below kHumLineDb, so the callers treat it as no line.
    if (!(line.floor > 0.0)) return line;
    line.db = 10.0 * std::log10(power[line.peak] / line.floor);
    // The Hann window spreads a sine over several bins, so the peak bin alone would understate its
    // power. Bins under the floor count as zero instead of cancelling part of the line.
    for (size_t k = bin(peakHz - 2 * binHz); k <= bin(peakHz + 2 * binHz); ++k)
        line.excess += std::max(0.0, power[k] - line.floor);
    return line;
}

// Needs at least n samples, as examineNoiseSpectrum ensures; fewer would make the segment count
// zero and the spacing below a division by zero.
MainsHum findHum(const std::vector<float>& current, double rateHz, size_t n, double& resolutionHz) {
    MainsHum hum;
    const size_t total = current.size();
    const size_t count = std::min<size_t>(kMaxHumSegments, total / n);
    std::vector<size_t> starts;
    // Spaces the segments evenly without overlap. 100000 samples with n = 32768 give 3 segments at
    // 0, 33333 and 66666, the last ending at 99434.
    for (size_t s = 0; s < count; ++s) starts.push_back(s * (total / count));
    const std::vector<double> power = averagePower(current, starts, n);
    const double binHz = rateHz / static_cast<double>(n);
    resolutionHz = binHz;
    const Line fundamental = lineNear(power, binHz, 55.0, 10.0);
    if (fundamental.db < kHumLineDb) return hum;
    hum.found = true;
    // Parabola through the logarithms of the peak and its neighbours, for a fraction of a bin.
    const size_t k = fundamental.peak;
    const double a = std::log(power[k - 1]), b = std::log(power[k]), c = std::log(power[k + 1]);
    // The shift leans towards the higher neighbour: logarithms 1, 2 and 1.5 give 0.5 x (-0.5) /
    // (-1.5) = 0.17 of a bin upwards. Without a downward curvature there is no summit to find, and
    // the bin centre is kept.
    const double shift = (a - 2 * b + c) < 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    hum.frequencyHz = static_cast<float>((static_cast<double>(k) + shift) * binHz);
    hum.aboveFloorDb = static_cast<float>(fundamental.db);
    double excess = fundamental.excess;
    for (int order = 2; order <= kMaxHarmonic; ++order) {
        const double hz = order * static_cast<double>(hum.frequencyHz);
        // Higher orders lie further up still, so the search ends here. At a 1000 Hz rate and 50 Hz
        // hum the limit is 450 Hz: order 8 (408 with the margin) is examined, order 9 (458) is
        // not.
        if (hz + kFloorHalfWidthHz >= 0.45 * rateHz) break;
        // An error in the fundamental grows with the order, so the line is looked for up to two
        // bins either side.
        const Line h = lineNear(power, binHz, hz, 2.0 * binHz);
        if (h.db < kHumLineDb) continue;
        hum.harmonics.push_back(order);
        excess += h.excess;
    }
    // One-sided bins hold half a sine's power each side of zero: variance = 2 / n x sum.
    hum.rmsPa = static_cast<float>(std::sqrt(2.0 * excess / static_cast<double>(n)));
    return hum;
}

bool nearHum(double hz, const MainsHum& hum, double halfWidthHz) {
    // Also keeps the division below from a frequency of zero.
    if (!hum.found) return false;
    const double order = std::round(hz / hum.frequencyHz);
    return order >= 1.0 && std::abs(hz - order * hum.frequencyHz) <= halfWidthHz;
}

NoiseColour measureColour(const std::vector<float>& current, const std::vector<uint8_t>& quiet,
                          double rateHz, size_t n, const MainsHum& hum) {
    NoiseColour colour;
    std::vector<size_t> starts;
    size_t run = 0;  // quiet samples in a row ending at i
    for (size_t i = 0; i < current.size() && starts.size() < kMaxColourSegments; ++i) {
        run = quiet[i] ? run + 1 : 0;
        if (run == n) {
            starts.push_back(i + 1 - n);
            // Starting the count afresh keeps segments from overlapping: a quiet stretch of 2.5 n
            // samples yields two.
            run = 0;
        }
    }
    if (starts.size() < kMinColourSegments) return colour;
    const std::vector<double> power = averagePower(current, starts, n);
    const double binHz = rateHz / static_cast<double>(n);
    const auto bandMean = [&](double fromHz, double toHz) {
        double sum = 0.0;
        int bins = 0;
        for (size_t k = 1; k < power.size(); ++k) {
            const double hz = static_cast<double>(k) * binHz;
            if (hz < fromHz || hz > toHz || nearHum(hz, hum, 1.5 * binHz)) continue;
            sum += power[k];
            ++bins;
        }
        return bins > 0 ? sum / bins : 0.0;
    };
    const double low = bandMean(5.0, 50.0);
    // The upper edge stays clear of half the sampling rate: at 1000 Hz the band is 300-400 Hz.
    // Below 750 Hz it is empty, its mean is 0 and the colour stays unmeasured.
    const double high = bandMean(300.0, std::min(1000.0, 0.4 * rateHz));
    if (!(high > 0.0)) return colour;
    colour.measured = true;
    colour.lowToHighRatio = static_cast<float>(low / high);
    colour.strong = colour.lowToHighRatio >= kColouredRatio;
    return colour;
}

}  // namespace

NoiseSpectrum examineNoiseSpectrum(const std::vector<float>& current,
                                   const std::vector<uint8_t>& quiet, float sampleIntervalMs) {
    NoiseSpectrum s;
    if (!(sampleIntervalMs > 0.0f) || quiet.size() != current.size()) return s;
    const double rateHz = 1000.0 / sampleIntervalMs;
    const size_t humSize = powerOfTwoFor(rateHz, kHumResolutionHz);
    // The hum segment is the longer of the two kinds, so its length decides what is too short: at
    // 10 kHz, 32768 samples or about 3.3 s.
    if (rateHz < 200.0 || current.size() < humSize) return s;
    s.hum = findHum(current, rateHz, humSize, s.resolutionHz);
    s.colour =
        measureColour(current, quiet, rateHz, powerOfTwoFor(rateHz, kColourResolutionHz), s.hum);
    return s;
}

}  // namespace mv

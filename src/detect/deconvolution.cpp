#include "detect/deconvolution.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <span>
#include <string>

#include "base/c_number.h"
#include "base/numerics.h"
#include "detect/template_fit.h"
#include "fourier/real_fft.h"
#include "params/detect_params.h"

namespace mv {

namespace {

constexpr double kHighPassHz = 2.0;     // drift below this is no event
constexpr double kDriftMarginS = 0.35;  // the high-pass's reach in time, and then some
constexpr int kNoiseBlocks = 48;        // blocks sampled for the noise of the trace
constexpr double kNoiseStepMs = 0.25;   // the band-limited trace taken every so often for it
constexpr double kQuietSegmentS = kQuietSegmentMs / 1000.0;
constexpr int kMinQuietStretches = 4;
constexpr double kExcursionSd = 4.0;  // beyond this an excursion is no noise
constexpr int kQuietRounds = 10;
constexpr double kMinQuietShare = 0.05;    // of the sampled trace, for the noise of quiet points
constexpr double kMinQuietRunMs = 30.0;    // quiet runs shorter than this are not measured
constexpr float kFalseLevelFromSd = 2.0f;  // levels the false detections are counted at
constexpr float kFalseLevelToSd = 7.0f;
constexpr double kFitProminence = 1.0;  // of the threshold's height above the criterion's centre
constexpr float kFitShadow = 0.12f;     // of the height of a higher peak within reach

bool positive(double v) {
    return std::isfinite(v) && v > 0.0;
}

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// The block layout: each block transforms `length` samples starting `margin` before its first
// kept sample and keeps `kept` of them.
struct Blocks {
    int length = 0;
    int margin = 0;
    int kept = 0;
    int64_t count = 0;
    int64_t start(int64_t block) const { return block * kept; }
};

Blocks blockLayout(const DeconvolutionSetup& setup, int64_t samples) {
    const double dt = setup.sampleIntervalMs;
    const DetectorSettings& d = setup.settings;
    const double bandSigmaMs = 132.505 / std::max(static_cast<double>(d.bandHz), 1.0);
    const double reachMs = kDriftMarginS * 1000.0 + 6.0 * bandSigmaMs + 2.0 * d.riseTauMs;
    Blocks b;
    b.margin = static_cast<int>(std::ceil(reachMs / dt));
    b.length = static_cast<int>(powerOfTwoAtLeast(static_cast<std::size_t>(6 * b.margin)));
    b.kept = b.length - 2 * b.margin;
    b.count = (samples + b.kept - 1) / b.kept;
    return b;
}

// One block's transform with a fixed frequency response.
class BlockFilter {
  public:
    BlockFilter(const Blocks& blocks, const SampleWindowReader& read, int sign, int64_t samples)
        : blocks_(blocks),
          read_(read),
          sign_(static_cast<float>(sign)),
          samples_(samples),
          fft_(blocks.length),
          input_(static_cast<std::size_t>(blocks.length)),
          response_(fft_.bins(), std::complex<float>(0.0f, 0.0f)) {}

    RealFft& fft() { return fft_; }
    std::vector<std::complex<float>>& response() { return response_; }
    // The block's samples as read (sign applied, trend removed), valid after run().
    const std::vector<float>& input() const { return input_; }

    // Filters block `block`; its output is fft().samples(), position i for recording position
    // start(block) - margin + i.
    void run(int64_t block) {
        const int n = blocks_.length;
        const int64_t first = blocks_.start(block) - blocks_.margin;
        read_(first, n, input_.data());
        padEnds(first);
        // Removing the line through both ends keeps the wrap-around from making a step.
        const int edge = std::min(256, n / 4);
        double head = 0.0, tail = 0.0;
        for (int i = 0; i < edge; ++i) {
            head += input_[static_cast<std::size_t>(i)];
            tail += input_[static_cast<std::size_t>(n - 1 - i)];
        }
        head /= edge;
        tail /= edge;
        const double slope = (tail - head) / (n - edge);
        // The largest value in a local: kept in the member, every sample would wait for the
        // store of the one before.
        float largest = largest_;
        for (int i = 0; i < n; ++i) {
            const double line = head + slope * (i - (edge - 1) / 2.0);
            const float v = sign_ * static_cast<float>(input_[static_cast<std::size_t>(i)] - line);
            input_[static_cast<std::size_t>(i)] = v;
            largest = std::max(largest, std::abs(v));
        }
        largest_ = largest;
        std::copy(input_.begin(), input_.end(), fft_.samples().begin());
        fft_.forward();
        // Written out: std::complex's operator* checks for infinities and NaN on every bin.
        auto spectrum = fft_.spectrum();
        for (std::size_t k = 0; k < spectrum.size(); ++k) {
            const float a = spectrum[k].real(), b = spectrum[k].imag();
            const float c = response_[k].real(), d = response_[k].imag();
            spectrum[k] = {a * c - b * d, a * d + b * c};
        }
        fft_.inverse();
        if (fit_) fit_->apply(fft_.samples());
    }

    // With a fit, each block gives the fit's criterion instead of the filtered current.
    void setFit(std::unique_ptr<FitCriterion> fit) { fit_ = std::move(fit); }
    FitCriterion* fit() { return fit_.get(); }

    // The largest |sample| (trend removed) of the blocks run so far: 0 for a flat recording.
    float largest() const { return largest_; }

    // Scales the response so that an event of the template's shape and 1 pA reaches 1 in the
    // filtered trace: the trace then reads in pA of such an event, whatever the band limit or the
    // whitening. False when the template leaves nothing (a response of zeros).
    bool normalise(const std::vector<float>& shape) {
        auto x = fft_.samples();
        std::fill(x.begin(), x.end(), 0.0f);
        const std::size_t at = static_cast<std::size_t>(blocks_.margin);
        for (std::size_t i = 0; i < shape.size() && at + i < x.size(); ++i) x[at + i] = shape[i];
        fft_.forward();
        auto spectrum = fft_.spectrum();
        for (std::size_t k = 0; k < spectrum.size(); ++k) spectrum[k] *= response_[k];
        fft_.inverse();
        const float peak = *std::max_element(fft_.samples().begin(), fft_.samples().end());
        if (!(peak > 0.0f) || !std::isfinite(peak)) return false;
        for (auto& r : response_) r /= peak;
        return true;
    }

  private:
    // Beyond the recording the reader repeats its first or last sample, a step of the noise's
    // size that the inverse filter would turn into an event: the mean of the 20 ms next to the
    // end stands there instead.
    void padEnds(int64_t first) {
        const int n = blocks_.length;
        const int64_t span = std::min<int64_t>(samples_, 400);
        if (first < 0) {
            const auto inside = static_cast<int>(std::min<int64_t>(-first, n));
            double mean = 0.0;
            int count = 0;
            for (int64_t i = inside; i < std::min<int64_t>(n, inside + span); ++i, ++count) {
                mean += input_[static_cast<std::size_t>(i)];
            }
            if (count > 0) {
                std::fill(input_.begin(), input_.begin() + inside,
                          static_cast<float>(mean / count));
            }
        }
        const int64_t end = samples_ - first;  // block index of the first position past the data
        if (end < n) {
            const auto from = static_cast<int>(std::max<int64_t>(end, 0));
            double mean = 0.0;
            int count = 0;
            for (int64_t i = std::max<int64_t>(0, from - span); i < from; ++i, ++count) {
                mean += input_[static_cast<std::size_t>(i)];
            }
            if (count > 0) {
                std::fill(input_.begin() + from, input_.end(), static_cast<float>(mean / count));
            }
        }
    }

    Blocks blocks_;
    const SampleWindowReader& read_;
    float sign_;
    int64_t samples_;
    float largest_ = 0.0f;
    RealFft fft_;
    std::vector<float> input_;
    std::vector<std::complex<float>> response_;
    std::unique_ptr<FitCriterion> fit_;
};

// Gaussian band limit (-3 dB at bandHz, as the program's low-pass), the drift high-pass, and the
// inverse of the template's spectrum.
// Returns the template as sampled (for the response's normalisation).
std::vector<float> setDeconvolutionResponse(BlockFilter& filter, const DeconvolutionSetup& setup) {
    RealFft& fft = filter.fft();
    const std::size_t n = fft.size();
    const double dt = setup.sampleIntervalMs;
    const DetectorSettings& d = setup.settings;
    auto samples = fft.samples();
    const int sub = std::max(1, setup.subSamples);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < sub; ++j) {
            sum += templateValue((static_cast<double>(i) + static_cast<double>(j) / sub) * dt,
                                 d.riseTauMs, d.decayTauMs);
        }
        samples[i] = static_cast<float>(sum / sub);
    }
    std::vector<float> shape(samples.begin(), samples.end());
    fft.forward();
    const auto spectrum = fft.spectrum();
    const double hz = 1000.0 / (dt * static_cast<double>(n));  // per bin
    const double sigmaF = d.bandHz / (2.0 * std::numbers::pi * 0.132505);
    auto& response = filter.response();
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const double f = hz * static_cast<double>(k);
        const double band = std::exp(-f * f / (2.0 * sigmaF * sigmaF));
        const double high = 1.0 - std::exp(-f * f / (2.0 * kHighPassHz * kHighPassHz));
        const std::complex<double> t(spectrum[k].real(), spectrum[k].imag());
        if (band < 1e-9 || std::abs(t) < 1e-12) {
            response[k] = {0.0f, 0.0f};
            continue;
        }
        const std::complex<double> r = band * high / t;
        response[k] = {static_cast<float>(r.real()), static_cast<float>(r.imag())};
    }
    return shape;
}

// The fit's blocks: only the drift below kHighPassHz taken out (the fit finds its own offset,
// and every frequency the events have counts), whitening multiplied in later.
void setFitResponse(BlockFilter& filter, const DeconvolutionSetup& setup) {
    const double hz = 1000.0 / (setup.sampleIntervalMs * static_cast<double>(filter.fft().size()));
    auto& response = filter.response();
    for (std::size_t k = 0; k < response.size(); ++k) {
        const double f = hz * static_cast<double>(k);
        response[k] = {
            static_cast<float>(1.0 - std::exp(-f * f / (2.0 * kHighPassHz * kHighPassHz))), 0.0f};
    }
}

// Passes the template (baseline, then the event) through the block's response, as the data
// go, and gives the fit the window of it. False when nothing of it is left.
bool setFitTemplate(BlockFilter& filter, const Blocks& blocks, const DeconvolutionSetup& setup) {
    const FitWindow window = fitWindow(setup);
    RealFft& fft = filter.fft();
    auto x = fft.samples();
    std::fill(x.begin(), x.end(), 0.0f);
    const DetectorSettings& d = setup.settings;
    const int sub = std::max(1, setup.subSamples);
    const auto onset = static_cast<std::size_t>(blocks.margin);
    for (std::size_t i = 0; onset + i < x.size(); ++i) {
        double sum = 0.0;
        for (int j = 0; j < sub; ++j) {
            sum += templateValue(
                (static_cast<double>(i) + static_cast<double>(j) / sub) * setup.sampleIntervalMs,
                d.riseTauMs, d.decayTauMs);
        }
        x[onset + i] = static_cast<float>(sum / sub);
    }
    fft.forward();
    auto spectrum = fft.spectrum();
    for (std::size_t k = 0; k < spectrum.size(); ++k) spectrum[k] *= filter.response()[k];
    fft.inverse();
    std::vector<float> whitened(static_cast<std::size_t>(window.length));
    for (int i = 0; i < window.length; ++i) {
        whitened[static_cast<std::size_t>(i)] =
            x[onset - static_cast<std::size_t>(window.baseline) + static_cast<std::size_t>(i)];
    }
    auto fit = std::make_unique<FitCriterion>(blocks.length, window);
    if (!fit->setTemplate(whitened)) return false;
    filter.setFit(std::move(fit));
    return true;
}

// Evenly spread blocks, at most `limit`.
std::vector<int64_t> sampledBlocks(const Blocks& b, int limit) {
    std::vector<int64_t> out;
    const int64_t n = std::min<int64_t>(b.count, limit);
    for (int64_t i = 0; i < n; ++i) out.push_back(i * b.count / n);
    return out;
}

// The sampled blocks' deconvolved trace, every kNoiseStepMs, with the points where no event is.
struct SampledTrace {
    std::vector<std::vector<float>> blocks;
    std::vector<std::vector<uint8_t>> quiet;  // 1: no excursion of either sign within reach
    int step = 1;                             // trace samples between points
};

SampledTrace sampleTrace(BlockFilter& filter, const Blocks& b, int64_t samples,
                         const std::vector<int64_t>& blocks, double dt) {
    SampledTrace t;
    t.step = std::max(1, static_cast<int>(std::lround(kNoiseStepMs / dt)));
    for (const int64_t block : blocks) {
        filter.run(block);
        const auto y = filter.fft().samples();
        std::vector<float> values;
        for (int i = b.margin; i < b.margin + b.kept; i += t.step) {
            if (b.start(block) + (i - b.margin) >= samples) break;
            values.push_back(y[static_cast<std::size_t>(i)]);
        }
        t.quiet.emplace_back(values.size(), uint8_t{1});
        t.blocks.push_back(std::move(values));
    }
    return t;
}

std::vector<float> quietValues(const SampledTrace& t) {
    std::vector<float> out;
    for (std::size_t k = 0; k < t.blocks.size(); ++k) {
        for (std::size_t i = 0; i < t.blocks[k].size(); ++i) {
            if (t.quiet[k][i]) out.push_back(t.blocks[k][i]);
        }
    }
    return out;
}

// Marks as quiet the points farther than `reach` points from every excursion beyond
// kExcursionSd (either sign: the undershoot of a large event reaches down) of the centre and
// spread measured on the points quiet so far (median, median absolute deviation), until the
// spread settles. Events only take points away, so more events never widen the noise left.
void markQuiet(SampledTrace& t, int reach) {
    double lastSpread = 0.0;
    for (int round = 0; round < kQuietRounds; ++round) {
        std::vector<float> v = quietValues(t);
        if (v.size() < 16) break;
        const double centre = upperMedian(v);
        for (float& x : v) x = static_cast<float>(std::abs(x - centre));
        const double spread = upperMedian(v) / 0.6745;
        if (!(spread > 0.0)) break;
        if (round > 0 && std::abs(spread - lastSpread) <= 0.005 * lastSpread) break;
        lastSpread = spread;
        const double limit = kExcursionSd * spread;
        for (std::size_t k = 0; k < t.blocks.size(); ++k) {
            const std::vector<float>& y = t.blocks[k];
            std::vector<uint8_t>& q = t.quiet[k];
            const auto n = static_cast<int>(y.size());
            std::fill(q.begin(), q.end(), uint8_t{1});
            int clearFrom = 0;  // points before it are already cleared
            for (int i = 0; i < n; ++i) {
                const double size = std::abs(y[static_cast<std::size_t>(i)] - centre) / limit;
                if (size <= 1.0) continue;
                // What a template that does not fit leaves after a large event decays with the
                // event: the larger, the longer it stands out.
                const int after = static_cast<int>(reach * (1.0 + 0.5 * std::log(size)));
                const int from = std::max(clearFrom, i - reach);
                const int to = std::min(n, i + after + 1);
                for (int j = from; j < to; ++j) q[static_cast<std::size_t>(j)] = 0;
                clearFrom = std::max(clearFrom, to);
            }
        }
    }
}

// Points of the sampled trace an excursion's stretch reaches to either side: the band limit's
// spread and twice the template's decay (a template that does not fit leaves an undershoot that
// long).
int excursionReach(const DeconvolutionSetup& setup, int step) {
    const DetectorSettings& d = setup.settings;
    if (setup.trace == DetectionTrace::fitCriterion) {
        // The criterion feels an event from a window's length before its onset, and its tail
        // for a few decays after.
        const double ms = fitWindow(setup).length * setup.sampleIntervalMs + 4.0 * d.decayTauMs;
        return static_cast<int>(std::ceil(ms / (setup.sampleIntervalMs * step)));
    }
    const double bandSigmaMs = 132.505 / std::max(static_cast<double>(d.bandHz), 1.0);
    const double ms = 4.0 * bandSigmaMs + 2.0 * d.decayTauMs;
    return static_cast<int>(std::ceil(ms / (setup.sampleIntervalMs * step)));
}

// The quiet points as deviations from the mean of their own quiet run, for runs of at least
// `minRun` points: between crowded large events the drift high-pass leaves the baseline off by
// more than the noise (it takes out their mean), and that wander is no noise of the trace. A
// run's mean takes with it the share `correlated / length` of the noise's variance (`correlated`:
// the points the trace's noise is correlated over), which is given back.
// Calls f(y, from, end, mean) for each run of quiet points y[from .. end) of the sampled blocks
// that is at least `minRun` points long, with the run's mean.
template <class F>
void forEachQuietRun(const SampledTrace& t, int minRun, F&& f) {
    for (std::size_t k = 0; k < t.blocks.size(); ++k) {
        const std::vector<float>& y = t.blocks[k];
        const std::vector<uint8_t>& q = t.quiet[k];
        std::size_t i = 0;
        while (i < y.size()) {
            if (!q[i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            double sum = 0.0;
            while (end < y.size() && q[end]) sum += y[end++];
            if (end - i >= static_cast<std::size_t>(minRun)) {
                f(y, i, end, sum / static_cast<double>(end - i));
            }
            i = end;
        }
    }
}

std::vector<float> quietDeviations(const SampledTrace& t, int minRun, double correlated) {
    std::vector<float> out;
    forEachQuietRun(t, minRun,
                    [&](const std::vector<float>& y, std::size_t i, std::size_t end, double mean) {
                        const auto length = static_cast<double>(end - i);
                        const double gain = std::sqrt(length / std::max(length - correlated, 1.0));
                        for (std::size_t j = i; j < end; ++j) {
                            out.push_back(static_cast<float>((y[j] - mean) * gain));
                        }
                    });
    return out;
}

// The noise of the deconvolved trace where no event is: the lower-half Gaussian of the quiet
// points of the sampled blocks, each taken from the mean of its quiet run. With fewer than
// kMinQuietShare of them in runs long enough (a recording of events throughout), the lower half
// of all points, and `allPoints` is set.
GaussianFit traceNoise(BlockFilter& filter, const Blocks& b, int64_t samples,
                       const std::vector<int64_t>& blocks, const DeconvolutionSetup& setup,
                       bool& allPoints, SampledTrace& t) {
    t = sampleTrace(filter, b, samples, blocks, setup.sampleIntervalMs);
    markQuiet(t, excursionReach(setup, t.step));
    const double pointMs = setup.sampleIntervalMs * t.step;
    const double bandSigmaMs = 132.505 / std::max(static_cast<double>(setup.settings.bandHz), 1.0);
    // A Gaussian band limit of spread s correlates white noise over 2 sqrt(pi) s. The fit's
    // criterion correlates neighbours through the template less its mean, whose sum is 0: a run's
    // mean takes nothing of its noise beyond a point's share.
    const double correlated = setup.trace == DetectionTrace::fitCriterion
                                  ? 1.0
                                  : 2.0 * std::sqrt(std::numbers::pi) * bandSigmaMs / pointMs;
    const auto minRun = static_cast<int>(std::ceil(kMinQuietRunMs / pointMs));
    std::vector<float> values = quietDeviations(t, minRun, correlated);
    std::size_t total = 0;
    for (const auto& block : t.blocks) total += block.size();
    allPoints = static_cast<double>(values.size()) < kMinQuietShare * static_cast<double>(total);
    if (allPoints) {
        values.clear();
        for (const auto& block : t.blocks) values.insert(values.end(), block.begin(), block.end());
    }
    GaussianFit fit = lowerHalfGaussian(values);
    if (!allPoints) {
        // The deviations are centred on 0: the trace's own centre is that of its quiet points.
        std::vector<float> quiet = quietValues(t);
        fit.mean = quiet.empty() ? 0.0 : upperMedian(quiet);
    }
    return fit;
}

struct Candidate {
    int64_t position;
    float height;
};

// What a peak of the fit's criterion must have to be an event: its own rise above the lowest
// point between it and any higher point within `reach` samples (`prominence`), and a height
// above `centre` at least `shadow` times that of the highest point within reach. The criterion is
// scale over its error: on a large event's tail what a template that does not fit leaves gives
// bumps of a few SDs whatever the event's size, which the second rule drops.
struct PeakRule {
    float prominence = 0.0f;  // 0: any local maximum above the threshold
    int reach = 0;
    float shadow = 0.0f;
    float centre = 0.0f;
};

bool standsOut(std::span<const float> y, int k, const PeakRule& rule) {
    const float top = y[static_cast<std::size_t>(k)];
    float highest = top;
    float lows[2] = {top, top};
    for (int side = 0; side < 2; ++side) {
        const int direction = side == 0 ? -1 : 1;
        bool higherSeen = false;
        for (int j = k + direction, steps = 0;
             j >= 0 && j < static_cast<int>(y.size()) && steps < rule.reach;
             j += direction, ++steps) {
            const float v = y[static_cast<std::size_t>(j)];
            highest = std::max(highest, v);
            if (v > top) higherSeen = true;
            if (!higherSeen) lows[side] = std::min(lows[side], v);
        }
    }
    const float prominence = top - std::max(lows[0], lows[1]);
    return prominence >= rule.prominence &&
           top - rule.centre >= rule.shadow * (highest - rule.centre);
}

// Local maxima of the kept part of the block just filtered above `threshold` (that stand out as
// `rule` asks).
void collectPeaks(BlockFilter& filter, const Blocks& b, int64_t block, int64_t samples,
                  double threshold, std::vector<Candidate>& out, const PeakRule& rule = {}) {
    const auto y = filter.fft().samples();
    const auto thr = static_cast<float>(threshold);
    for (int i = b.margin; i < b.margin + b.kept; ++i) {
        const int64_t position = b.start(block) + (i - b.margin);
        if (position >= samples) break;
        const auto k = static_cast<std::size_t>(i);
        if (y[k] > thr && y[k] >= y[k - 1] && y[k] > y[k + 1] &&
            (rule.prominence <= 0.0f || standsOut(y, i, rule))) {
            out.push_back({position, y[k]});
        }
    }
}

// The highest peaks first; a peak closer than `gap` to one kept is dropped. In position order.
std::vector<Candidate> keepApart(std::vector<Candidate> candidates, int64_t gap) {
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& c) {
        return a.height != c.height ? a.height > c.height : a.position < c.position;
    });
    std::set<int64_t> taken;
    std::vector<Candidate> kept;
    for (const Candidate& c : candidates) {
        const auto next = taken.lower_bound(c.position - gap + 1);
        if (next != taken.end() && *next < c.position + gap) continue;
        taken.insert(c.position);
        kept.push_back(c);
    }
    std::sort(kept.begin(), kept.end(),
              [](const Candidate& a, const Candidate& c) { return a.position < c.position; });
    return kept;
}

// The noise spectrum of the stretches without events (Hann-windowed, averaged), taken from the
// sampled blocks; empty when there are too few such stretches.
std::vector<double> quietSpectrum(BlockFilter& filter, const Blocks& b, int64_t samples,
                                  const std::vector<int64_t>& blocks, double threshold,
                                  const DeconvolutionSetup& setup, int segment, int& stretches) {
    RealFft fft(static_cast<std::size_t>(segment));
    std::vector<double> power(fft.bins(), 0.0);
    const std::vector<double> window = hannWindow(static_cast<std::size_t>(segment));
    const auto before =
        static_cast<int>(std::ceil(6.0 * setup.settings.decayTauMs / setup.sampleIntervalMs));
    stretches = 0;
    for (const int64_t block : blocks) {
        filter.run(block);
        std::vector<Candidate> peaks;
        collectPeaks(filter, b, block, samples, threshold, peaks);
        // Block-relative positions of the peaks (the margins may hold events too: look there).
        const auto y = filter.fft().samples();
        std::vector<int> events;
        for (int i = 1; i + 1 < b.length; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (y[k] > threshold && y[k] >= y[k - 1] && y[k] > y[k + 1]) events.push_back(i);
        }
        const std::vector<float>& x = filter.input();
        int next = 0;  // first event not yet behind the segment
        for (int a = b.margin; a + segment <= b.margin + b.kept; a += segment) {
            if (b.start(block) + (a - b.margin) + segment > samples) break;
            while (next < static_cast<int>(events.size()) &&
                   events[static_cast<std::size_t>(next)] < a - before) {
                ++next;
            }
            if (next < static_cast<int>(events.size()) &&
                events[static_cast<std::size_t>(next)] < a + segment) {
                // The next stretch starts where this event's decay has gone.
                a = events[static_cast<std::size_t>(next)] + before + 1 - segment;
                continue;
            }
            double mean = 0.0;
            for (int i = 0; i < segment; ++i) mean += x[static_cast<std::size_t>(a + i)];
            mean /= segment;
            auto s = fft.samples();
            for (int i = 0; i < segment; ++i) {
                const auto k = static_cast<std::size_t>(i);
                s[k] = static_cast<float>((x[static_cast<std::size_t>(a + i)] - mean) * window[k]);
            }
            fft.forward();
            const auto spectrum = fft.spectrum();
            for (std::size_t k = 0; k < spectrum.size(); ++k) power[k] += std::norm(spectrum[k]);
            ++stretches;
        }
    }
    if (stretches < kMinQuietStretches) return {};
    return power;
}

// Multiplies the response by sqrt(reference / noise power) (at most 1): the frequencies where
// the noise stands above its level in the band just above the events' are weakened.
void whitenResponse(BlockFilter& filter, const std::vector<double>& power, int segment,
                    const DeconvolutionSetup& setup) {
    const double dt = setup.sampleIntervalMs;
    const double segmentHz = 1000.0 / (dt * segment);
    // Three-bin smoothing against the spread of the estimate.
    std::vector<double> p(power.size());
    // The lowest bin lost its power with each stretch's mean: it takes its neighbour's, so that
    // the slow noise below the first bin is not left at full gain.
    std::vector<double> own = power;
    if (own.size() > 1) own[0] = own[1];
    for (std::size_t k = 0; k < own.size(); ++k) {
        const std::size_t lo = k > 0 ? k - 1 : k;
        const std::size_t hi = std::min(k + 1, own.size() - 1);
        p[k] = (own[lo] + own[k] + own[hi]) / static_cast<double>(hi - lo + 1);
    }
    std::vector<double> reference;
    const double band = setup.settings.bandHz;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double f = segmentHz * static_cast<double>(k);
        if (f >= 1.5 * band && f <= 6.0 * band) reference.push_back(p[k]);
    }
    if (reference.empty()) reference.push_back(p.back());
    const double ref = upperMedian(reference);
    auto& response = filter.response();
    const double blockHz = 1000.0 / (dt * static_cast<double>(filter.fft().size()));
    for (std::size_t k = 0; k < response.size(); ++k) {
        const double at = blockHz * static_cast<double>(k) / segmentHz;
        const auto i = std::min(static_cast<std::size_t>(at), p.size() - 1);
        const std::size_t j = std::min(i + 1, p.size() - 1);
        const double w = at - static_cast<double>(i);
        const double noise = p[i] * (1.0 - w) + p[j] * std::min(w, 1.0);
        const double gain = noise > ref ? std::sqrt(ref / noise) : 1.0;
        response[k] *= static_cast<float>(std::max(gain, 0.01));
    }
}

}  // namespace

int64_t deconvolutionBlockStep(const DeconvolutionSetup& setup) {
    return blockLayout(setup, 0).kept;
}

double templateValue(double tMs, double riseTauMs, double decayTauMs) {
    if (!(tMs > 0.0) || !positive(riseTauMs) || !positive(decayTauMs)) return 0.0;
    if (std::abs(riseTauMs - decayTauMs) < 1e-6 * decayTauMs) {
        // Equal constants: the alpha function, peak 1 at t = tau.
        return tMs / decayTauMs * std::exp(1.0 - tMs / decayTauMs);
    }
    const double tr = std::min(riseTauMs, decayTauMs);
    const double td = std::max(riseTauMs, decayTauMs);
    const double peakT = tr * td / (td - tr) * std::log(td / tr);
    const double peak = std::exp(-peakT / td) - std::exp(-peakT / tr);
    return (std::exp(-tMs / td) - std::exp(-tMs / tr)) / peak;
}

GaussianFit lowerHalfGaussian(std::vector<float>& values) {
    GaussianFit fit;
    const std::size_t n = values.size();
    if (n < 16) return fit;
    std::sort(values.begin(), values.end());
    const double median = values[n / 2];
    double spread = (median - values[n / 4]) / 0.6745;
    if (!(spread > 0.0)) spread = std::max(std::abs(median) * 1e-6, 1e-12);
    // The mode of a smoothed histogram over median +- 4 spreads, refined by a parabola.
    constexpr int kBins = 80;
    const double lo = median - 4.0 * spread;
    const double width = 8.0 * spread / kBins;
    std::vector<double> counts(kBins, 0.0);
    for (const float v : values) {
        const double b = (v - lo) / width;
        if (b >= 0.0 && b < kBins) counts[static_cast<std::size_t>(b)] += 1.0;
    }
    std::vector<double> smooth(kBins, 0.0);
    for (int i = 0; i < kBins; ++i) {
        for (int j = std::max(0, i - 2); j <= std::min(kBins - 1, i + 2); ++j) {
            smooth[static_cast<std::size_t>(i)] += counts[static_cast<std::size_t>(j)];
        }
    }
    const auto top =
        static_cast<int>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
    double offset = 0.0;
    if (top > 0 && top < kBins - 1) {
        const double a = smooth[static_cast<std::size_t>(top - 1)];
        const double c = smooth[static_cast<std::size_t>(top)];
        const double e = smooth[static_cast<std::size_t>(top + 1)];
        const double denominator = a - 2.0 * c + e;
        if (denominator < 0.0) offset = 0.5 * (a - e) / denominator;
    }
    fit.mean = lo + (top + 0.5 + offset) * width;
    // A parabola through the logarithm of the counts from 2.5 spreads below the mode to just
    // above it: the Gaussian of the lower half, fitted twice (the second time around its own
    // mean and SD).
    for (int round = 0; round < 2; ++round) {
        const double bin = spread / 10.0;
        constexpr std::size_t bins = 28;  // whole bins from -2.5 to +0.3 spreads
        const double from = fit.mean - 2.5 * spread, to = from + bins * bin;
        std::vector<double> c(bins, 0.0);
        const auto begin = std::lower_bound(values.begin(), values.end(), static_cast<float>(from));
        for (auto it = begin; it != values.end() && *it < to; ++it) {
            const auto b = static_cast<std::size_t>((*it - from) / bin);
            if (b < bins) c[b] += 1.0;
        }
        // Weighted least squares of ln(count) = a + b u + q u^2, u in spreads from the mode.
        double s[5] = {}, r[3] = {};
        for (std::size_t b = 0; b < bins; ++b) {
            if (c[b] < 1.0) continue;
            const double u = (from + (static_cast<double>(b) + 0.5) * bin - fit.mean) / spread;
            const double w = c[b], y = std::log(c[b]);
            double power = w;
            for (int k = 0; k < 5; ++k) {
                s[k] += power;
                if (k < 3) r[k] += power * y;
                power *= u;
            }
        }
        // Solve the 3x3 normal equations by Cramer's rule.
        const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
        auto det3 = [](const double(&a)[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double d = det3(m);
        if (!(std::abs(d) > 0.0)) break;
        double mb[3][3], mq[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) mb[i][j] = mq[i][j] = m[i][j];
            mb[i][1] = r[i];
            mq[i][2] = r[i];
        }
        const double b1 = det3(mb) / d, q = det3(mq) / d;
        if (!(q < 0.0)) break;
        const double centre = -b1 / (2.0 * q);
        const double sd = std::sqrt(-1.0 / (2.0 * q));
        if (!std::isfinite(centre) || std::abs(centre) > 2.0 || !(sd > 0.2 && sd < 5.0)) break;
        fit.mean += centre * spread;
        spread *= sd;
        fit.sd = spread;
    }
    if (fit.sd > 0.0) return fit;
    // Below the mode lies half the noise: its 1 and 2 SD points at 31.7 % and 4.6 % of it.
    const auto below = static_cast<std::size_t>(
        std::lower_bound(values.begin(), values.end(), static_cast<float>(fit.mean)) -
        values.begin());
    if (below < 8) {
        fit.sd = spread;
        return fit;
    }
    const double one = fit.mean - values[static_cast<std::size_t>(0.3173 * below)];
    const double two = (fit.mean - values[static_cast<std::size_t>(0.0455 * below)]) / 2.0;
    fit.sd = (one + two) / 2.0;
    return fit;
}

namespace {

bool usableSetup(int64_t sampleCount, const DeconvolutionSetup& setup, DeconvolutionOutcome& out) {
    const double dt = setup.sampleIntervalMs;
    const DetectorSettings& d = setup.settings;
    if (!positive(dt) || sampleCount * dt < kMinDeconvolutionSeconds * 1000.0) {
        out.notes.push_back("the recording is shorter than " +
                            std::to_string(static_cast<int>(kMinDeconvolutionSeconds)) +
                            " s, too short for the deconvolution detector's noise");
        return false;
    }
    if (!positive(d.riseTauMs) || !positive(d.decayTauMs) || !positive(d.bandHz)) {
        out.notes.push_back("the template's time constants and the band limit must be above 0");
        return false;
    }
    // A template reaching further than the recording (or than a block can hold) is refused
    // before any buffer is sized from it.
    const double reachSamples = (kDriftMarginS * 1000.0 + 2.0 * d.riseTauMs) / dt;
    if (!(reachSamples < static_cast<double>(sampleCount)) || !(reachSamples < (1 << 24))) {
        out.notes.push_back("the template (Template rise tau (ms) " + printG(d.riseTauMs, 6) +
                            ") is longer than the recording");
        return false;
    }
    return true;
}

// Sets the filter's response (whitened when asked and possible) and measures the noise of its
// trace into `out`; `trace` keeps the sampled trace the noise came from. False when the
// recording is flat.
bool prepareFilter(BlockFilter& filter, const Blocks& blocks, int64_t sampleCount,
                   const DeconvolutionSetup& setup, DeconvolutionOutcome& out,
                   SampledTrace& trace) {
    const double dt = setup.sampleIntervalMs;
    const DetectorSettings& d = setup.settings;
    const bool fit = setup.trace == DetectionTrace::fitCriterion;
    const char* const what = fit ? "the template fit's criterion" : "the deconvolved trace";
    std::vector<float> shape;
    if (fit) {
        setFitResponse(filter, setup);
        if (!setFitTemplate(filter, blocks, setup)) {
            out.notes.push_back("the template leaves nothing to fit");
            return false;
        }
    } else {
        shape = setDeconvolutionResponse(filter, setup);
        filter.normalise(shape);
    }
    const double thresholdSd = fit ? d.fitThresholdSd : d.thresholdSd;
    const std::vector<int64_t> sampled = sampledBlocks(blocks, kNoiseBlocks);
    bool allPoints = false;
    GaussianFit noise = traceNoise(filter, blocks, sampleCount, sampled, setup, allPoints, trace);
    if (!(noise.sd > 0.0) || !(filter.largest() > 1e-4f)) {
        out.notes.push_back(std::string(what) + " has no noise to measure (a flat recording)");
        return false;
    }
    // The fit is whitened whenever quiet stretches allow: that is what it is for.
    if (fit || isYes(d.whitening)) {
        const int segment = static_cast<int>(
            powerOfTwoAtLeast(static_cast<std::size_t>(kQuietSegmentS * 1000.0 / dt)));
        const double threshold = noise.mean + thresholdSd * noise.sd;
        const std::vector<double> power = quietSpectrum(
            filter, blocks, sampleCount, sampled, threshold, setup, segment, out.quietStretches);
        if (power.empty()) {
            out.notes.push_back("no quiet stretch of " +
                                std::to_string(static_cast<int>(kQuietSegmentS * 1000.0)) +
                                " ms for the noise spectrum; not whitened");
        } else {
            whitenResponse(filter, power, segment, setup);
            if (fit) {
                if (!setFitTemplate(filter, blocks, setup)) {
                    out.notes.push_back("the template leaves nothing to fit");
                    return false;
                }
            } else {
                filter.normalise(shape);
            }
            if (fit) filter.fit()->resetNoise();
            noise = traceNoise(filter, blocks, sampleCount, sampled, setup, allPoints, trace);
            out.whitened = true;
        }
    }
    if (allPoints) {
        out.notes.push_back("no quiet stretch for " + std::string(what) +
                            "'s noise (events throughout); its noise was taken from the lower "
                            "half of all its points, which events widen");
    }
    if (fit) out.criterionPerPa = filter.fit()->criterionPerPa();
    out.noiseFromAllPoints = allPoints;
    out.noiseMean = noise.mean;
    out.noiseSd = noise.sd;
    out.threshold = noise.mean + thresholdSd * noise.sd;
    return true;
}

}  // namespace

DeconvolutionOutcome findTemplateEvents(const SampleWindowReader& read, int64_t sampleCount,
                                        const DeconvolutionSetup& setup) {
    DeconvolutionOutcome out;
    if (!usableSetup(sampleCount, setup, out)) return out;
    const Blocks blocks = blockLayout(setup, sampleCount);
    BlockFilter filter(blocks, read, setup.sign, sampleCount);
    SampledTrace trace;
    if (!prepareFilter(filter, blocks, sampleCount, setup, out, trace)) return out;
    std::vector<Candidate> candidates;
    // The fit's criterion stays high while its window slides down an event's tail: a peak there
    // must rise well clear of that plateau to be an event of its own.
    PeakRule rule;
    if (setup.trace == DetectionTrace::fitCriterion) {
        rule.prominence = static_cast<float>(kFitProminence * (out.threshold - out.noiseMean));
        rule.reach = 2 * fitWindow(setup).length;
        rule.shadow = kFitShadow;
        rule.centre = static_cast<float>(out.noiseMean);
    }
    for (int64_t block = 0; block < blocks.count; ++block) {
        filter.run(block);
        collectPeaks(filter, blocks, block, sampleCount, out.threshold, candidates, rule);
    }
    const auto gap =
        std::max<int64_t>(1, std::llround(setup.settings.minGapMs / setup.sampleIntervalMs));
    for (const Candidate& c : keepApart(std::move(candidates), gap)) {
        out.positions.push_back(c.position);
        out.heights.push_back(c.height);
    }
    out.usable = true;
    return out;
}

DeconvolutionNoise measureDeconvolutionNoise(const SampleWindowReader& read, int64_t sampleCount,
                                             const DeconvolutionSetup& setup) {
    DeconvolutionNoise noise;
    DeconvolutionOutcome& out = noise.outcome;
    if (!usableSetup(sampleCount, setup, out)) return noise;
    const Blocks blocks = blockLayout(setup, sampleCount);
    BlockFilter filter(blocks, read, setup.sign, sampleCount);
    SampledTrace trace;
    if (!prepareFilter(filter, blocks, sampleCount, setup, out, trace)) return noise;
    out.usable = true;
    const double pointMs = setup.sampleIntervalMs * trace.step;
    const auto minRun = static_cast<int>(std::ceil(kMinQuietRunMs / pointMs));
    const auto gap = std::max(1, static_cast<int>(std::lround(setup.settings.minGapMs / pointMs)));
    for (float level = kFalseLevelFromSd; level <= kFalseLevelToSd + 1e-3f; level += 0.25f) {
        noise.levelsSd.push_back(level);
    }
    noise.counts.assign(noise.levelsSd.size(), 0);
    int64_t points = 0;
    // Noise crosses both ways alike, and events reach up only: the downward peaks of the quiet
    // runs, each from its run's mean, are what noise alone would give upward.
    forEachQuietRun(trace, minRun,
                    [&](const std::vector<float>& y, std::size_t i, std::size_t end, double mean) {
                        points += static_cast<int64_t>(end - i);
                        for (std::size_t l = 0; l < noise.levelsSd.size(); ++l) {
                            const double below = mean - noise.levelsSd[l] * out.noiseSd;
                            std::ptrdiff_t last = -gap;
                            for (std::size_t j = i; j < end; ++j) {
                                const auto at = static_cast<std::ptrdiff_t>(j);
                                if (y[j] < below && at - last >= gap) {
                                    ++noise.counts[l];
                                    last = at;
                                } else if (y[j] < below) {
                                    last = at;
                                }
                            }
                        }
                    });
    noise.quietMinutes = static_cast<double>(points) * pointMs / 60000.0;
    return noise;
}

}  // namespace mv

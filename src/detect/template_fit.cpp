/*
 * Fits a scaled and offset template to each window of a whitened block and replaces the block with
 * the ratio of scale to standard error. setTemplate must succeed before apply, which divides by
 * the template's centred sum of squares. apply also gathers residual variance across calls for
 * criterionPerPa, until resetNoise clears it. The two free functions at the end only select the
 * trace kind and leave the search to the deconvolution code.
 */
#include "detect/template_fit.h"

#include <algorithm>
#include <cmath>

namespace mv {

FitWindow fitWindow(const DeconvolutionSetup& setup) {
    const double dt = setup.sampleIntervalMs;
    const DetectorSettings& d = setup.settings;
    // Enough baseline to pin the offset, and the event until most of it has decayed.
    const double baselineMs = std::max(1.5, 3.0 * static_cast<double>(d.riseTauMs));
    const double eventMs = 3.0 * static_cast<double>(d.decayTauMs) + 2.0 * d.riseTauMs;
    FitWindow w;
    // With a 0.5 ms rise, a 6 ms decay and dt = 0.4 ms, the baseline is ceil(1.5 / 0.4) = 4 and
    // the length 4 + ceil(19 / 0.4) = 52. The minimums add up to 6 samples, so length - 2 in apply
    // stays positive.
    w.baseline = std::max(2, static_cast<int>(std::ceil(baselineMs / dt)));
    w.length = w.baseline + std::max(4, static_cast<int>(std::ceil(eventMs / dt)));
    return w;
}

// fft_ must stay declared before templateSpectrum_, whose size is taken from it.
FitCriterion::FitCriterion(int blockLength, FitWindow window)
    : window_(window),
      fft_(static_cast<std::size_t>(blockLength)),
      templateSpectrum_(fft_.bins()),
      out_(static_cast<std::size_t>(blockLength)) {}

bool FitCriterion::setTemplate(const std::vector<float>& whitened) {
    auto s = fft_.samples();
    std::fill(s.begin(), s.end(), 0.0f);
    double sum = 0.0, squares = 0.0;
    const auto n = std::min(whitened.size(), s.size());
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = whitened[i];
        sum += whitened[i];
        squares += static_cast<double>(whitened[i]) * whitened[i];
    }
    sum_ = sum;
    centred_ = squares - sum * sum / static_cast<double>(window_.length);
    // Rejects flat and NaN templates: {2, 2, 2} over a length of 3 gives 12 - 36 / 3 = 0. sum_ and
    // centred_ are already overwritten by then, so apply must not follow a false result.
    if (!(centred_ > 1e-12 * std::max(squares, 1e-30))) return false;
    fft_.forward();
    const auto spectrum = fft_.spectrum();
    for (std::size_t k = 0; k < spectrum.size(); ++k) templateSpectrum_[k] = std::conj(spectrum[k]);
    return true;
}

void FitCriterion::apply(std::span<float> x) {
    const auto n = static_cast<int>(x.size());
    const int m = window_.length;
    // x must have exactly the block length. It stays unchanged until the final copy, as the
    // running sums still read it.
    std::copy(x.begin(), x.end(), fft_.samples().begin());
    fft_.forward();
    // Correlation with the template: c[i] = sum_j t[j] x[i + j].
    auto spectrum = fft_.spectrum();
    // The correlation is circular, but it wraps only at i > n - m, positions the loop below does
    // not visit.
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const float a = spectrum[k].real(), b = spectrum[k].imag();
        const float c = templateSpectrum_[k].real(), d = templateSpectrum_[k].imag();
        spectrum[k] = {a * c - b * d, a * d + b * c};
    }
    fft_.inverse();
    const auto corr = fft_.samples();
    std::fill(out_.begin(), out_.end(), 0.0f);
    double s1 = 0.0, s2 = 0.0;
    for (int j = 0; j < std::min(m, n); ++j) {
        s1 += x[static_cast<std::size_t>(j)];
        s2 += static_cast<double>(x[static_cast<std::size_t>(j)]) * x[static_cast<std::size_t>(j)];
    }
    const double length = m;
    const double rootCentred = std::sqrt(centred_);
    for (int i = 0; i + m <= n; ++i) {
        if (i > 0) {
            // The running sums drift with rounding over a block; a block is short enough
            // (doubles over tens of thousands of floats) for that to stay far below the noise.
            const double gone = x[static_cast<std::size_t>(i - 1)];
            const double come = x[static_cast<std::size_t>(i + m - 1)];
            s1 += come - gone;
            s2 += come * come - gone * gone;
        }
        // With centred_ 4, cross 8, spread 20 and length 6, the scale is 2, the residual 4, the
        // error sqrt(4 / 4) / 2 = 0.5 and the criterion 4.
        const double cross = corr[static_cast<std::size_t>(i)] - sum_ * s1 / length;
        const double spread = s2 - s1 * s1 / length;
        const double scale = cross / centred_;
        // Rounding can push the residual of a near-perfect fit to zero or below; the floor keeps
        // the root and the division valid.
        const double residual = std::max(spread - scale * cross, 1e-12 * std::max(spread, 1e-30));
        const double error = std::sqrt(residual / (length - 2.0)) / rootCentred;
        const double criterion = error > 0.0 ? scale / error : 0.0;
        out_[static_cast<std::size_t>(i + window_.baseline)] = static_cast<float>(criterion);
        if (std::abs(criterion) < 3.0) {
            residualSum_ += residual / (length - 2.0);
            ++residualCount_;
        }
    }
    std::copy(out_.begin(), out_.end(), x.begin());
}

// With centred_ 4 and a mean residual variance of 0.25 this gives 2 / 0.5 = 4.
double FitCriterion::criterionPerPa() const {
    if (residualCount_ == 0 || !(residualSum_ > 0.0)) return 0.0;
    return std::sqrt(centred_) / std::sqrt(residualSum_ / static_cast<double>(residualCount_));
}

DeconvolutionOutcome findTemplateFitEvents(const SampleWindowReader& read, int64_t sampleCount,
                                           DeconvolutionSetup setup) {
    // `setup` is a copy, so the caller's trace setting is unaffected.
    setup.trace = DetectionTrace::fitCriterion;
    return findTemplateEvents(read, sampleCount, setup);
}

DeconvolutionNoise measureTemplateFitNoise(const SampleWindowReader& read, int64_t sampleCount,
                                           DeconvolutionSetup setup) {
    setup.trace = DetectionTrace::fitCriterion;
    return measureDeconvolutionNoise(read, sampleCount, setup);
}

}  // namespace mv

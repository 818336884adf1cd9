// The prewhitened template fit: at every position a template (a stretch of baseline, then an
// event of the template's shape) is scaled and offset to fit the current over its window by least
// squares, and the criterion is the scale over its standard error (Clements & Bekkers 1997).
// Current and template are both whitened by the noise spectrum of quiet stretches first, so that
// noise coloured in the events' own band weighs as little as it should.
//
// The criterion needs three sums per position: the template against the data (an FFT
// correlation of each block), and the data and its square (running sums). It runs on the
// deconvolution's blocks, with its noise measured and its quiet stretches found the same way;
// only the trace each block gives differs.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "detect/deconvolution.h"
#include "fourier/real_fft.h"

namespace mv {

// The fitted window in samples of the trace: `baseline` before the event's onset, `length` in all.
struct FitWindow {
    int baseline = 0;
    int length = 0;
};
FitWindow fitWindow(const DeconvolutionSetup& setup);

// Turns one block of whitened data into the fit's criterion, in place.
class FitCriterion {
  public:
    // For blocks of `blockLength` samples and a fitted window of `window`.
    FitCriterion(int blockLength, FitWindow window);

    // The template as whitened, one value per sample of the window (window.length values).
    // False when it is flat (no scale can be fitted).
    bool setTemplate(const std::vector<float>& whitened);

    // x[i + baseline] becomes the criterion of the window starting at i; positions where no
    // whole window fits become 0.
    void apply(std::span<float> x);

    const FitWindow& window() const { return window_; }

    // The criterion a template-shaped event of 1 pA reaches: the template's spread over the
    // fit's residual SD, averaged over the windows of noise (criterion within 3) applied since
    // the last resetNoise. 0 before any.
    double criterionPerPa() const;
    void resetNoise() {
        residualSum_ = 0.0;
        residualCount_ = 0;
    }

  private:
    FitWindow window_;
    RealFft fft_;
    std::vector<std::complex<float>> templateSpectrum_;  // conjugated
    std::vector<float> out_;
    double sum_ = 0.0;      // of the template
    double centred_ = 0.0;  // its sum of squares about its mean
    double residualSum_ = 0.0;
    int64_t residualCount_ = 0;
};

// The events of the template fit (the outcome's heights are criteria, its noise and threshold
// in the criterion's units). Whitening is always tried: without quiet stretches for a spectrum,
// a note says the fit ran unwhitened.
DeconvolutionOutcome findTemplateFitEvents(const SampleWindowReader& read, int64_t sampleCount,
                                           DeconvolutionSetup setup);

// What noise alone gives the template fit, as measureDeconvolutionNoise for the deconvolution.
DeconvolutionNoise measureTemplateFitNoise(const SampleWindowReader& read, int64_t sampleCount,
                                           DeconvolutionSetup setup);

}  // namespace mv

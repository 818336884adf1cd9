// The deconvolution detector: the current divided, in the frequency domain, by the spectrum of
// an event template (a difference of exponentials), band-limited by a Gaussian, optionally
// whitened by the noise spectrum of quiet stretches; the events are the peaks of that trace
// above a threshold in SDs of its noise, at least a gap apart.
//
// The recording is read in overlapping blocks (a few seconds each), so memory stays the same
// whatever its length; each block's outer margins, where the circular transform wraps, are
// dropped and covered by the neighbouring blocks. The trace is scaled so that an event of the
// template's shape and 1 pA reaches 1: it reads in pA of such an event. Its noise is measured
// where no event is: over up to 48 blocks spread over the recording, the stretches around
// excursions of either sign (events up, the undershoots of large ones down) are left out until
// the spread of what is left settles, and the Gaussian is fitted to the lower half of the rest,
// so that adding events to a recording never raises its threshold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "params/detector_settings.h"

namespace mv {

// Reads positions [first, first + count) of the current (pA) into out; positions outside the
// recording repeat its nearest sample (Recording::readWindow does exactly that).
using SampleWindowReader = std::function<void(int64_t first, int count, float* out)>;

// What each block of the detector gives: the deconvolved current, or the criterion of the
// prewhitened template fit (template_fit.h).
enum class DetectionTrace { deconvolved, fitCriterion };

struct DeconvolutionSetup {
    double sampleIntervalMs = 0.05;
    int sign = -1;  // direction of the events: -1 inward (falling), +1 rising
    DetectorSettings settings;
    // Each sample the reader gives is the mean of this many of the recording's: the template is
    // averaged over as many points within its sample interval to match.
    int subSamples = 1;
    DetectionTrace trace = DetectionTrace::deconvolved;
};

struct DeconvolutionOutcome {
    bool usable = false;             // false: nothing found because the recording cannot be used
    std::vector<int64_t> positions;  // the events' onsets (sample positions), increasing
    std::vector<float> heights;      // their deconvolved peaks, in the trace's units
    double noiseMean = 0.0;          // of the deconvolved trace (pA of a template-shaped event)
    double noiseSd = 0.0;
    double threshold = 0.0;  // noiseMean + thresholdSd x noiseSd, in the trace's units
    bool noiseFromAllPoints =
        false;  // no quiet stretch: the noise from all points (a note says so)
    bool whitened = false;
    int quietStretches = 0;  // stretches the noise spectrum came from
    // The template fit: the criterion an event of the template's shape and 1 pA reaches in this
    // recording's noise (0 for the deconvolution, whose trace reads in pA already).
    double criterionPerPa = 0.0;
    std::vector<std::string> notes;  // what could not be done as asked, and what was done instead
};

// Length of the quiet stretches whose spectrum whitens (rounded up to a power of two samples).
inline constexpr double kQuietSegmentMs = 200.0;

// Shortest recording the detector takes: its noise needs about two seconds.
inline constexpr double kMinDeconvolutionSeconds = 2.0;

// Finds the events of a recording of `sampleCount` samples. Cost: one pass of block transforms
// over the recording, plus up to 48 blocks for the noise (three times that with whitening).
// Throws std::bad_alloc when its buffers cannot be had.
DeconvolutionOutcome findTemplateEvents(const SampleWindowReader& read, int64_t sampleCount,
                                        const DeconvolutionSetup& setup);

// What noise alone gives the detector, for choosing its threshold: the detector set up as for
// findTemplateEvents (outcome: its noise, whitening and notes; no positions), and the peaks of
// its trace beyond each level (SDs of its noise, 2 to 7 in steps of 0.25), at least the gap
// apart, counted downward on the quiet runs of the sampled blocks (events reach upward only;
// noise crosses both ways alike) over `quietMinutes`.
struct DeconvolutionNoise {
    DeconvolutionOutcome outcome;
    double quietMinutes = 0.0;
    std::vector<float> levelsSd;
    std::vector<int> counts;
};
DeconvolutionNoise measureDeconvolutionNoise(const SampleWindowReader& read, int64_t sampleCount,
                                             const DeconvolutionSetup& setup);

// Samples from one block's first kept sample to the next's: block k keeps positions
// k x step .. (k + 1) x step - 1.
int64_t deconvolutionBlockStep(const DeconvolutionSetup& setup);

// The template at n samples after its onset: e^(-t/decay) - e^(-t/rise) scaled to a peak of 1
// (0 before the onset and for time constants that are not positive or not finite).
double templateValue(double tMs, double riseTauMs, double decayTauMs);

// The position and height of the lower-half Gaussian fitted to `values` (reordered): the mode of
// their histogram, and the SD the values below it give when read as half a Gaussian. {0, 0}
// for fewer than 16 values.
struct GaussianFit {
    double mean = 0.0;
    double sd = 0.0;
};
GaussianFit lowerHalfGaussian(std::vector<float>& values);

}  // namespace mv

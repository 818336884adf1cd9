// The settings of the event detectors beyond the derivative trigger: which method finds the
// events, the deconvolution template and threshold, whitening and mains-hum removal. They live
// in their own [Deconvolution] section of parameter and settings files, so that [Parameters]
// and the files written before them read as they always did; the defaults leave every result
// as the derivative trigger alone gives it.
#pragma once

namespace mv {

// Method letters, as stored in files.
inline constexpr char kDetectDerivative = 'D';
inline constexpr char kDetectDeconvolution = 'T';  // template deconvolution
inline constexpr char kDetectBoth = 'B';           // derivative and deconvolution
inline constexpr char kDetectTemplateFit = 'F';    // prewhitened template fit
inline constexpr char kDetectAll = 'A';            // the three

struct DetectorSettings {
    char method = kDetectDerivative;
    float riseTauMs = 0.5f;       // template rise time constant
    float decayTauMs = 5.0f;      // template decay time constant
    float thresholdSd = 4.5f;     // SDs of the deconvolved trace's noise
    float bandHz = 100.0f;        // Gaussian band limit of the deconvolved trace
    float minGapMs = 2.0f;        // peaks of the deconvolved trace at least this far apart
    char whitening = 'N';         // divide by the noise spectrum of quiet stretches
    char humRemoval = 'N';        // notch out mains hum before the low-pass (both detectors' input)
    float mainsHz = 50.0f;        // 45..65 Hz; 0: the recording's own mains line
    float fitThresholdSd = 5.0f;  // SDs of the template fit criterion's noise
};

inline bool usesDerivative(const DetectorSettings& s) {
    return s.method != kDetectDeconvolution && s.method != kDetectTemplateFit;
}
inline bool usesDeconvolution(const DetectorSettings& s) {
    return s.method == kDetectDeconvolution || s.method == kDetectBoth || s.method == kDetectAll;
}
inline bool usesTemplateFit(const DetectorSettings& s) {
    return s.method == kDetectTemplateFit || s.method == kDetectAll;
}
// More than one method finds events: each event says which found it.
inline bool severalDetectors(const DetectorSettings& s) {
    return s.method == kDetectBoth || s.method == kDetectAll;
}

}  // namespace mv

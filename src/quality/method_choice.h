// Which detection method a recording's noise calls for. Each method's threshold is measured on
// the quiet stretches for at most one false detection a minute from noise alone (the
// derivative's trigger by the suggestion's false-trigger model; the deconvolution's, plain and
// whitened, by the same Gaussian-tail fit to the downward peaks of its trace), and each is
// compared by the smallest event of the template's shape that reaches its threshold: the method
// that sees the smallest events wins. A method other than the derivative must see events at
// least kChoiceMargin smaller, since real events fit the template less well than the trigger's
// slope asks of them. The template fit is a candidate where the noise is strongly coloured.
#pragma once

#include <string>
#include <vector>

#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/work_progress.h"

namespace mv {

struct TriggerSuggestion;

inline constexpr float kChoiceMargin = 0.85f;
inline constexpr float kDeconvolutionFloorSd = 4.0f;  // when too few false peaks to fit
inline constexpr float kDeconvolutionCeilingSd = 8.0f;
inline constexpr float kFalseLevelMinSd = 3.0f;  // never proposed lower

struct MethodCandidate {
    std::string name;  // "derivative", "deconvolution", "deconvolution, whitened", "template fit"
    char method = kDetectDerivative;
    char whitening = 'N';
    bool usable = false;
    std::string note;           // why not usable, or what was measured instead
    float thresholdSd = 0;      // the proposed level in SDs of the method's noise
    float threshold = 0;        // in the method's units: pA/ms (derivative) or pA (deconvolution)
    float noiseSd = 0;          // in the same units
    float smallestPa = 0;       // amplitude of a template-shaped event that just reaches it
    double falsePerMinute = 0;  // expected from noise alone at the threshold
    int quietStretches = 0;     // whitened: the stretches the spectrum came from
};

struct MethodChoice {
    std::vector<MethodCandidate> candidates;
    int chosen = -1;     // index into candidates; -1: nothing measured
    std::string reason;  // one sentence: why that one
};

// The peak of a template-shaped event of 1 pA (rise and decay of `params`' template) as the
// trigger sees it: its derivative through the low-pass and the differentiation window of
// `params`, sustained over `runSamples` + 1 samples at `sampleIntervalMs`.
double sustainedSlopePerPa(const DetectParams& params, float sampleIntervalMs, int runSamples);

// Measures the candidates for the recording `path` with the parameters `inEffect` (the hum
// removal as the suggestion proposes it) and the derivative's proposal `s`, and chooses.
// `progress` is told the share of the candidates measured.
MethodChoice chooseMethod(const DetectParams& inEffect, const std::string& path,
                          const TriggerSuggestion& s, Host& host,
                          const WorkProgress& progress = {});

// The level (SDs) whose fitted false-peak rate is below `targetPerMinute`: ln(rate) fitted
// against level² over the levels with 10 or more peaks (weighted by their counts); false when
// fewer than two such levels (then `level` is the floor).
bool fitFalseLevel(const std::vector<float>& levelsSd, const std::vector<int>& counts,
                   double minutes, double targetPerMinute, float& level, double& expected);

}  // namespace mv

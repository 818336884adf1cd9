// What the trigger suggestion found, as the lines both programs show, and the proposal as
// parameter values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "params/detect_params.h"
#include "quality/trigger_suggestion.h"

namespace mv {

// The findings for `path` measured with `inEffect`: recording, derivative and current noise,
// polarity, false-trigger model, proposal and expected false triggers, each method's threshold
// and the method proposed, one item a line.
std::string suggestionReport(const DetectParams& inEffect, const std::string& path,
                             const TriggerSuggestion& s);

// The proposed values by parameter label, as a parameter file holds them: the trigger, the
// start level and, when it changes, the trigger duration; the method chosen ("Detector") and,
// for the deconvolution, its threshold and whitening.
std::vector<std::pair<std::string, std::string>> suggestedValues(const TriggerSuggestion& s);

}  // namespace mv

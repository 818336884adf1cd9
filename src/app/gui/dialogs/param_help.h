// What each parameter row does, in the user's words: the parameter dialog's tooltips and the
// help page's section per parameter say the same.
#pragma once

#include <string>

#include "params/param_table.h"

namespace mv {

// What the row labelled `label` does to detection or output and when to change it; null for a
// label without a text.
const char* paramHelpText(const std::string& label);

// The tooltip of `row`: its help text, then its unit and, for a range-checked number, its range
// ("Range: 0.1 to 200 ms.").
std::string paramTooltip(const ParamEntry& row);

}  // namespace mv

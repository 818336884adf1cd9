// The average event as a table: time from the onset (ms), mean and SD of the averaged events and
// the fitted curve (pA; "nan" without a fit), under a header line and a comment line with the
// verdict of the fit.
#pragma once

#include <string>

#include "summary/average_summary.h"

namespace mv {

std::string averageTableText(const AverageSummary& average);

}  // namespace mv

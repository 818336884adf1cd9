/*
 * Turns sample positions into milliseconds, computing each element from its own index so that
 * rounding errors do not add up.
 */
#include "recording/time_axis.h"

namespace mv {

void fillTimeAxis(std::vector<double>& axis, const AbfHeader& h, int readSamples) {
    axis.assign(readSamples > 0 ? static_cast<std::size_t>(readSamples) : 0, 0.0);
    const double intervalUs = static_cast<double>(h.fADCSampleInterval) * h.nADCNumChannels;
    for (std::size_t i = 0; i < axis.size(); ++i) {
        axis[i] = static_cast<double>(i) * intervalUs / 1000.0;
    }
}

}  // namespace mv

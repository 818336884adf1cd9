/*
 * Turns an average event into tab-separated text, one line per sample of the mean.
 */
#include "summary/average_table.h"

#include "base/c_number.h"

namespace mv {

std::string averageTableText(const AverageSummary& a) {
    std::string t = "# " + std::to_string(a.averaged) + " isolated Type I events; " + a.verdict +
                    "\ntime (ms)\tmean (pA)\tSD (pA)\tfit (pA)\n";
    // The mean sets the number of lines: timeMs must be at least as long, while sd and fit may be
    // shorter or empty.
    for (size_t k = 0; k < a.mean.size(); ++k) {
        t += printG(a.timeMs[k], 6) + '\t' + printG(a.mean[k], 6) + '\t' +
             (k < a.sd.size() ? printG(a.sd[k], 6) : std::string("nan")) + '\t' +
             (k < a.fit.size() ? printG(a.fit[k], 6) : std::string("nan")) + '\n';
    }
    return t;
}

}  // namespace mv

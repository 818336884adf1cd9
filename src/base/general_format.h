// The C library's general number format ("%.Ng") as the episode summary writes it: the exponent
// always has at least three digits (1.234e+005), and infinities and not-a-number values are
// written "inf", "-inf" and "nan" (never "-nan"), which spreadsheets and pandas read back.
#pragma once

#include <string>

namespace mv {

// "%.<digits>g" of `value` (digits >= 1) with the exponent widened to three digits.
std::string formatGeneral(double value, int digits);

}  // namespace mv

#include "base/general_format.h"

#include "base/c_number.h"

#include <cmath>

namespace mv {

std::string formatGeneral(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text = printG(value, digits < 1 ? 1 : digits);
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    // "e+05" -> "e+005": pad the exponent's digits (after the sign) to three.
    const std::size_t digitsAt = e + 2;
    const std::size_t have = text.size() - digitsAt;
    if (have < 3) text.insert(digitsAt, 3 - have, '0');
    return text;
}

}  // namespace mv

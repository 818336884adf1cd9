/*
 * Builds the text block that opens a scan file and writes it out. Each entry goes through
 * numericEntry or textEntry, which end it with a backslash; scanHeaderBlock joins the entries in a
 * fixed order and brings the block to its full size. Numbers take their notation from
 * formatScanValue, and writeScanHeader passes the finished block to the output file in one write.
 */
#include "output/scan_header.h"

#include "base/c_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mv {

namespace {

// Drops trailing zeros of a fraction but keeps the decimal point ("2048.0" -> "2048.").
void trimFraction(std::string& text) {
    // Without a point the trailing zeros belong to the integer part: "100" would shrink to "1".
    if (text.find('.') == std::string::npos) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
}

std::string numericEntry(const char* key, double value) {
    std::string field = formatScanValue(value);
    // Shorter numbers are padded on the right, longer ones would not be cut. The longest finite
    // form, such as "-1.2346e+005", fills the 12 characters exactly.
    if (field.size() < 12) field.append(12 - field.size(), ' ');
    return std::string(key) + " " + field + "\\";
}

std::string textEntry(const char* key, const std::string& text) {
    return std::string(key) + text + "\\";
}

// "(pA)" -> "pA"; a unit without '(' (or with nothing after it) is kept as it is.
std::string unitInsideParentheses(const std::string& unit) {
    const auto open = unit.find('(');
    if (open == std::string::npos || open + 1 >= unit.size()) return unit;
    // A missing ')' takes the rest of the text: "(pA" gives "pA".
    const auto close = unit.find(')', open + 1);
    return unit.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

int scanRecordSamples(int exportBlocks) {
    // The default of 4 blocks gives 1024 samples; 0 counts as 1 block and gives 256, 40 counts as
    // 32 and gives 8192.
    return 256 * std::clamp(exportBlocks, 1, 32);
}

std::string formatScanValue(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // The exponent is read from the rounded text, not from the value, so that rounding up to the
    // next power of ten counts: 99999.6 rounds to 1.0000e+05 and is written as "1.e+005".
    const std::string scientific = printE(value, 4);
    const std::size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    if (value == 0 || (exponent >= -1 && exponent < 5)) {
        // Decimals shrink as the exponent grows, which keeps five significant digits: 12.5 has
        // exponent 1, gets 3 decimals as "12.500" and is trimmed to "12.5".
        std::string text = printFPoint(value, value == 0 ? 4 : 4 - exponent);
        trimFraction(text);
        return text;
    }
    std::string mantissa = scientific.substr(0, e);
    trimFraction(mantissa);
    // The exponent with three digits at least: "5.e-002".
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return mantissa + "e" + (exponent < 0 ? "-" : "+") + digits;
}

std::string scanHeaderBlock(const ScanHeader& h) {
    std::string text;
    text += numericEntry("DT=", h.sampleIntervalMs);
    text += numericEntry("BC=", h.countsToUnit);
    text += numericEntry("GC=", h.gain);
    text += numericEntry("IZC=", h.adcResolution);
    text += numericEntry("AD=", h.adcRange);
    text += numericEntry("PT=", 10);
    text += numericEntry("TL=", 10);
    text += textEntry("TU=", "ms");
    text += textEntry("CU=", unitInsideParentheses(h.unitText));
    text += numericEntry("NC=", 1);
    text += numericEntry("NRQ=", 1);
    text += numericEntry("NF=", h.records);
    text += numericEntry("NBF=", 0);
    text += numericEntry("NBA=", 1);
    text += numericEntry("NBD=", h.exportBlocks);
    text += numericEntry("IFC=", 9);
    text += textEntry("ID= ", "");
    // Fills the rest of the block with zero bytes; the records that follow rely on this fixed
    // length.
    text.resize(512, '\0');
    return text;
}

bool writeScanHeader(OutputFile& file, const ScanHeader& header) {
    const std::string block = scanHeaderBlock(header);
    writeBytes(file, block.data(), block.size());
    return file.error == 0;
}

}  // namespace mv

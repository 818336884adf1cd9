#include "output/scan_header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mv {

namespace {

// Drops trailing zeros of a fraction but keeps the decimal point ("2048.0" -> "2048.").
void trimFraction(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
}

std::string numericEntry(const char* key, double value) {
    std::string field = formatScanValue(value);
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
    const auto close = unit.find(')', open + 1);
    return unit.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

int scanRecordSamples(int exportBlocks) {
    return 256 * std::clamp(exportBlocks, 1, 32);
}

std::string formatScanValue(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4e", value);
    const char* e = std::strchr(buffer, 'e');
    const int exponent = std::atoi(e + 1);
    if (value == 0 || (exponent >= -1 && exponent < 5)) {
        std::snprintf(buffer, sizeof buffer, "%#.*f", value == 0 ? 4 : 4 - exponent, value);
        std::string text = buffer;
        trimFraction(text);
        return text;
    }
    std::string mantissa(buffer, static_cast<std::size_t>(e - buffer));
    trimFraction(mantissa);
    std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + buffer;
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
    text.resize(512, '\0');
    return text;
}

bool writeScanHeader(OutputFile& file, const ScanHeader& header) {
    const std::string block = scanHeaderBlock(header);
    writeBytes(file, block.data(), block.size());
    return file.error == 0;
}

}  // namespace mv

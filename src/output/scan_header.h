// The 512-byte keyword header block at the start of a scan file: entries "KEY value\" in ASCII,
// then zero bytes. Numeric values take a 12-character field in a 5-significant-digit notation.
#pragma once

#include <string>

#include "output/output_file.h"

namespace mv {

// Samples per scan record for "# of 256pt/blocks to export" (kept to 1..32 blocks).
int scanRecordSamples(int exportBlocks);

// What the header block states about the records that follow.
struct ScanHeader {
    float sampleIntervalMs = 0.0f;  // "DT="
    float countsToUnit = 0.0f;      // "BC=": recorded unit per stored count
    float gain = 10.0f;             // "GC="
    int adcResolution = 0;          // "IZC=": ADC counts of the full range
    float adcRange = 0.0f;          // "AD=": ADC input range in volts
    std::string unitText;           // "CU=": unit of the recorded channel, e.g. "pA" or "(pA)"
    int records = 0;                // "NF=": records announced (the event count)
    int exportBlocks = 4;           // "NBD=": 512-byte sample blocks per record
};

// 5 significant digits; fixed notation for 0 and 0.1 <= |value| < 100000 (after rounding), else
// a mantissa with "e", a sign and three exponent digits; trailing fraction zeros are dropped but
// the decimal point stays: 1 -> "1.", 0.1 -> "0.1", 0.05 -> "5.e-002", 123456 -> "1.2346e+005".
std::string formatScanValue(double value);

// The 512 bytes of the header block.
std::string scanHeaderBlock(const ScanHeader& header);

// Writes the header block at the current (first) position of `file`; false on a failed write.
bool writeScanHeader(OutputFile& file, const ScanHeader& header);

}  // namespace mv

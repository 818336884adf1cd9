// Axis labels of a run: 16 texts of 20 characters; [0] is the current's unit, [1] the
// derivative's. Owned by the run (allocated with its other per-file buffers).
#pragma once

#include "recording/abf_header.h"

namespace mv {

inline constexpr int kUnitLabelCount = 16;
inline constexpr int kUnitLabelSize = 20;

struct UnitLabels {
    char text[kUnitLabelCount][kUnitLabelSize] = {};
};

// [0] = the unit field (8 characters, blank-padded), cut at its first blank or zero; [1] = [0]
// with " / ms" put before its first ')' if it has one, else at its end: pA -> pA / ms,
// (pA) -> (pA / ms). The other labels are left alone.
void setUnitLabels(UnitLabels& labels, const char (&units)[kAbfUnitsSize]);

// Whether the unit label `unit` (as labels.text[0] holds it) names something other than a
// current: false for ampere with or without a prefix (fA, pA, nA, uA, µA, mA, A), also in
// parentheses, and for an empty label, which tells nothing.
bool isOtherThanCurrent(const char* unit);

}  // namespace mv

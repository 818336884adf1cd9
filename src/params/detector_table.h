// The rows of the [Deconvolution] section: the detector settings (params/detector_settings.h)
// described as parameter rows, so that files, --set and the dialog treat them as they treat the
// rows of [Parameters]. Not part of the 52-row parameter table: [Parameters] stays as it was.
#pragma once

#include "params/param_table.h"

namespace mv {

struct DetectParams;
struct DialogSpec;

inline constexpr int kDetectorRows = 10;

// The method row's label in files written when it offered three methods (read as the row).
inline constexpr const char* kDetectorRowBefore = "Detector:Derivative,Template deconvolution,Both";
inline constexpr const char* kDetectorSection = "Deconvolution";
inline constexpr const char* kDetectorPageName = "Deconvolution";

// Fills `rows` over `params.detector`, each row bound as buildParamTable binds them.
void buildDetectorTable(DetectParams& params, ParamEntry (&rows)[kDetectorRows]);

// The record the rows of `dialog`'s table are bound to, or null when the table has no row bound
// to a record.
DetectParams* boundRecord(const DialogSpec& dialog);

}  // namespace mv

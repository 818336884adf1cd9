/*
 * Describes the detector settings as parameter rows and finds the record that a dialog's rows
 * belong to. buildDetectorTable makes each row through `row`, which binds it to one record;
 * boundRecord goes the other way and reads the record back from a bound row. The rows point into
 * the record and hold no copy of the settings, so the record must outlive them.
 */
#include "params/detector_table.h"

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"

namespace mv {

namespace {

// A row bound to `p` through `at`, the path to its variable.
ParamEntry row(DetectParams& p, ParamLocator at, uint32_t kind, const char* label, double lo = 0.0,
               double hi = 0.0) {
    // The row keeps both the address inside `p` and the locator that produced it, so the same
    // setting can be found in another record too.
    ParamEntry e;
    e.value = at(p);
    e.locate = at;
    e.record = &p;
    e.typeFlags = kind;
    e.label = label;
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

}  // namespace

void buildDetectorTable(DetectParams& p, ParamEntry (&rows)[kDetectorRows]) {
// The path to a detector setting of a record, for a row's locator.
#define MV_AT(member) [](DetectParams& r) -> void* { return &r.detector.member; }
    ParamEntry method =
        row(p, MV_AT(method), PT_CHOICE,
            "Detector:Derivative,Template deconvolution,Both,Template fit,All three");
    // One letter per choice, in the order of the names after the colon in the label: 'D' is
    // Derivative, 'F' is Template fit. A new method needs its name and letter at the same
    // position.
    method.choices = "DTBFA";
    const ParamEntry all[kDetectorRows] = {
        method,
        row(p, MV_AT(riseTauMs), PT_REAL | PT_RANGE, "Template rise tau (ms)", 0.01, 100),
        row(p, MV_AT(decayTauMs), PT_REAL | PT_RANGE, "Template decay tau (ms)", 0.1, 1000),
        row(p, MV_AT(thresholdSd), PT_REAL | PT_RANGE, "Deconvolution threshold (SD)", 1, 100),
        row(p, MV_AT(bandHz), PT_REAL | PT_RANGE, "Deconvolution band limit (Hz)", 5, 5000),
        row(p, MV_AT(minGapMs), PT_REAL | PT_RANGE, "Min. gap between events (ms)", 0.1, 1000),
        row(p, MV_AT(whitening), PT_YESNO, "Whiten from quiet stretches?"),
        row(p, MV_AT(humRemoval), PT_YESNO, "Remove mains hum?"),
        row(p, MV_AT(mainsHz), PT_REAL | PT_RANGE, "Mains frequency (Hz, 0: measure)", 0, 65),
        row(p, MV_AT(fitThresholdSd), PT_REAL | PT_RANGE, "Template fit threshold (SD)", 1, 100),
    };
#undef MV_AT
    // Arrays cannot be assigned whole, so the rows are copied one by one.
    for (int i = 0; i < kDetectorRows; ++i) rows[i] = all[i];
}

// The page layout supplies the number of rows, so both pointers are needed before the table can be
// searched. The first row with a value and a record decides; later rows are not compared with it.
DetectParams* boundRecord(const DialogSpec& dialog) {
    if (!dialog.table || !dialog.pages) return nullptr;
    const int rows = tableRowCount(*dialog.pages);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& e = dialog.table[i];
        if (e.value && e.record) return e.record;
    }
    return nullptr;
}

}  // namespace mv

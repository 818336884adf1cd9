#include "params/detector_table.h"

#include "params/detect_params.h"
#include "params/dialog_descriptor.h"

namespace mv {

namespace {

ParamEntry row(void* value, uint32_t kind, const char* label, double lo = 0.0, double hi = 0.0) {
    ParamEntry e;
    e.value = value;
    e.typeFlags = kind;
    e.label = label;
    e.minValue = lo;
    e.maxValue = hi;
    return e;
}

}  // namespace

void buildDetectorTable(DetectParams& p, ParamEntry (&rows)[kDetectorRows]) {
    DetectorSettings& d = p.detector;
    ParamEntry method =
        row(&d.method, PT_CHOICE,
            "Detector:Derivative,Template deconvolution,Both,Template fit,All three");
    method.choices = "DTBFA";
    const ParamEntry all[kDetectorRows] = {
        method,
        row(&d.riseTauMs, PT_REAL | PT_RANGE, "Template rise tau (ms)", 0.01, 100),
        row(&d.decayTauMs, PT_REAL | PT_RANGE, "Template decay tau (ms)", 0.1, 1000),
        row(&d.thresholdSd, PT_REAL | PT_RANGE, "Deconvolution threshold (SD)", 1, 100),
        row(&d.bandHz, PT_REAL | PT_RANGE, "Deconvolution band limit (Hz)", 5, 5000),
        row(&d.minGapMs, PT_REAL | PT_RANGE, "Min. gap between events (ms)", 0.1, 1000),
        row(&d.whitening, PT_YESNO, "Whiten from quiet stretches?"),
        row(&d.humRemoval, PT_YESNO, "Remove mains hum?"),
        row(&d.mainsHz, PT_REAL | PT_RANGE, "Mains frequency (Hz, 0: measure)", 0, 65),
        row(&d.fitThresholdSd, PT_REAL | PT_RANGE, "Template fit threshold (SD)", 1, 100),
    };
    const auto* base = reinterpret_cast<const unsigned char*>(&p);
    for (int i = 0; i < kDetectorRows; ++i) {
        rows[i] = all[i];
        rows[i].offset = static_cast<const unsigned char*>(rows[i].value) - base;
    }
}

DetectParams* boundRecord(const DialogSpec& dialog) {
    if (!dialog.table || !dialog.pages) return nullptr;
    const int rows = tableRowCount(*dialog.pages);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& e = dialog.table[i];
        if (e.value && e.offset >= 0) {
            return reinterpret_cast<DetectParams*>(static_cast<unsigned char*>(e.value) - e.offset);
        }
    }
    return nullptr;
}

}  // namespace mv

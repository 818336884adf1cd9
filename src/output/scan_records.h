// The event records of a scan file: per event a 512-byte record header with its measurements and
// a window of raw samples of the analysed channel around it (P = N / 10 samples before the event,
// N = 256 x exportBlocks in all).
//
// Cost: one sample buffer of N scans, allocated once per file; one positioned read per record.
#pragma once

#include <cstdint>
#include <string>

#include "detect/event_table.h"
#include "output/output_file.h"
#include "params/detect_params.h"
#include "platform/host.h"
#include "platform/progress_state.h"

namespace mv {

// Where the analysed channel's samples lie in the data file; the run driver fills it from the
// recording's header.
struct ScanSource {
    std::string path;          // the data file
    int64_t dataStart = 0;     // byte offset of the data section
    int64_t dataEnd = 0;       // byte offset just past the data section (the file's end also
                               // bounds it)
    int channelCount = 1;      // channels interleaved in the data section, sample by sample
    int channelIndex = 0;      // position of the analysed channel in each scan, 0 .. count - 1
    bool realSamples = false;  // 4-byte reals in the recorded unit; else 16-bit counts
    float adcScale = 1.0f;     // recorded unit per count
    float adcShift = 0.0f;     // added after scaling
};

// The factor that turns the stored counts back into the recorded unit ("BC="). For real samples
// it is the one the samples are converted with: adcScale, or 1 when that is 0 or not finite.
float scanCountScale(const ScanSource& source);

// Appends one record per event row 1 .. count to `file`. Window positions before the start of the
// data hold the first sample of the data, those past its end the last one. Real samples are
// converted back to counts: round((value - adcShift) / scale), kept to the 16-bit range. Updates
// the progress ("Writing Scan record %7ld of %7ld.") when the percentage grows and stops after
// the current record when `lastButton` is Cancel. Returns false (reported through `host`) only
// when the data file cannot be opened.
bool exportScanRecords(const DetectParams& params, const EventTable& table, int count,
                       const ScanSource& source, OutputFile& file, ProgressState& progress,
                       Host& host);

}  // namespace mv

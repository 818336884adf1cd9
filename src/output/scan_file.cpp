#include "output/scan_file.h"

#include <algorithm>
#include <optional>

#include "output/export_results.h"
#include "output/output_file.h"
#include "output/output_names.h"
#include "output/scan_header.h"
#include "platform/host.h"

namespace mv {

int exportScanFile(const DetectParams& params, const EventTable& table, int count,
                   const ScanSource& source, const ScanRecordingValues& recording,
                   ProgressState& progress) {
    count = std::min(count, exportRowCount(table, table.timeMs.size()));
    std::optional<OutputFile> file = createOutputFile(scanFilePath(source.path));
    if (!file) {
        exitBox("Couldn't open Scan output file");
        return 0;
    }
    ScanHeader header;
    header.sampleIntervalMs = params.rec.sampleIntervalMs;
    header.countsToUnit = scanCountScale(source);
    header.adcResolution = recording.adcResolution;
    header.adcRange = recording.adcRange;
    header.unitText = recording.unitText;
    header.records = count;
    header.exportBlocks = scanRecordSamples(params.exportBlocks) / 256;
    if (!writeScanHeader(*file, header)) exitBox("Error writing scan file");
    if (!exportScanRecords(params, table, count, source, *file, progress) ||
        progress.interrupted.load()) {
        abandonOutputFile(*file);
        return 0;
    }
    return finishOutputFile(*file) ? 1 : 0;
}

}  // namespace mv

/*
 * Writes one recording's scan file in a fixed order: settle the name, create the file, write the
 * header, add the records, then put the file in place or drop it. The header comes from the
 * recording, the parameters and the row count, and the same count goes to the record writer.
 */
#include "output/scan_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "output/export_results.h"
#include "output/output_file.h"
#include "output/scan_header.h"
#include "platform/host.h"

namespace mv {

int exportScanFile(const DetectParams& params, const EventTable& table, int count,
                   const Recording& recording, ProgressState& progress, Host& host,
                   ResultNames* names) {
    const std::string& dataFile = recording.path();
    // Limited to the rows the table can export before the header is filled in, because the header
    // announces this number.
    count = std::min(count, exportRowCount(table, table.timeMs.size()));
    const ResultFile result = names ? claimResultFile(*names, dataFile, ResultKind::scan, host)
                                    : usualResultFile("", dataFile, ResultKind::scan);
    const std::string& path = result.path;
    std::optional<OutputFile> file = createOutputFile(path);
    if (file) file->group = result.group;
    if (!file) {
        fileExitBox(host, "Couldn't open Scan output file",
                    {FileProblem::Kind::error, path,
                     "cannot be created (" + std::generic_category().message(errno) + ")"});
        return 0;
    }
    ScanHeader header;
    header.sampleIntervalMs = recording.sampleIntervalMs();
    header.countsToUnit = recording.countScale();
    header.adcResolution = recording.header().lADCResolution;
    header.adcRange = recording.header().fADCRange;
    header.unitText = recording.units().text[0];
    header.records = count;
    // The header gives the record length in blocks of 256 samples: 1024 samples are written as 4.
    header.exportBlocks = scanRecordSamples(params.exportBlocks) / 256;
    if (!writeScanHeader(*file, header)) {
        fileExitBox(
            host, "Error writing scan file",
            {FileProblem::Kind::error, path,
             "could not be written (" + std::generic_category().message(file->error) + ")"});
    }
    exportScanRecords(params, table, count, recording, *file, progress, host);
    // Must come before finishOutputFile, which would put the partly written file in place.
    if (progress.interrupted.load()) {
        abandonOutputFile(*file);
        return 0;
    }
    return finishOutputFile(*file, host) ? 1 : 0;
}

}  // namespace mv

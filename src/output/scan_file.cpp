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
                   const ScanSource& source, const ScanRecordingValues& recording,
                   ProgressState& progress, Host& host, ResultNames* names) {
    count = std::min(count, exportRowCount(table, table.timeMs.size()));
    const ResultFile result = names ? claimResultFile(*names, source.path, ResultKind::scan, host)
                                    : usualResultFile("", source.path, ResultKind::scan);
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
    header.sampleIntervalMs = params.rec.sampleIntervalMs;
    header.countsToUnit = scanCountScale(source);
    header.adcResolution = recording.adcResolution;
    header.adcRange = recording.adcRange;
    header.unitText = recording.unitText;
    header.records = count;
    header.exportBlocks = scanRecordSamples(params.exportBlocks) / 256;
    if (!writeScanHeader(*file, header)) {
        fileExitBox(
            host, "Error writing scan file",
            {FileProblem::Kind::error, path,
             "could not be written (" + std::generic_category().message(file->error) + ")"});
    }
    if (!exportScanRecords(params, table, count, source, *file, progress, host) ||
        progress.interrupted.load()) {
        abandonOutputFile(*file);
        return 0;
    }
    return finishOutputFile(*file, host) ? 1 : 0;
}

}  // namespace mv

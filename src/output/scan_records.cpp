/*
 * Writes the event records of a scan file, one pass of the loop per table row. Each pass fills the
 * record header from the event's measurements, places a window of samples around the event, reads
 * that window as counts and writes header and samples one after the other. The header array and
 * the sample buffers live outside the loop and are reused by every record. Progress is reported,
 * and a cancel request is looked at, only after a record has been written.
 */
#include "output/scan_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/little_endian.h"
#include "output/scan_header.h"
#include "platform/host.h"
#include "platform/progress_reporter.h"

namespace mv {

namespace {

// Offsets such as 14 and 22 are not multiples of four, so the value is stored through a byte
// pointer rather than as an aligned float.
void putFloat(std::array<unsigned char, 512>& block, int offset, float value) {
    storeF32(block.data() + offset, value);
}

// Each mark is padded to eight characters because the caller copies exactly eight bytes, without
// the terminating zero.
const char* recordMark(char type) {
    switch (type) {
        case '1':
            return "SPONT   ";
        case '2':
            return "EVOKED  ";
        case '3':
            return "ACCEPTED";
        default:
            return nullptr;
    }
}

}  // namespace

void exportScanRecords(const DetectParams& params, const EventTable& table, int count,
                       const Recording& recording, OutputFile& file, ProgressState& progress,
                       Host& host) {
    progress.phaseText = "Exporting Scan File";
    const int n = scanRecordSamples(params.exportBlocks);
    // Integer division: a window of 1024 samples starts 102 samples before the event.
    const int before = n / 10;
    const double msPerSample = recording.sampleIntervalMs();
    std::vector<unsigned char> buffer;
    std::vector<float> values;
    std::vector<int16_t> counts(static_cast<std::size_t>(n));
    std::vector<unsigned char> samples(static_cast<std::size_t>(n) * 2);
    std::array<unsigned char, 512> header{};
    ProgressReporter reporter(host, progress, count, 0);

    for (int r = 1; r <= count; ++r) {
        if (const char* mark = recordMark(table.eventType[r])) std::memcpy(header.data(), mark, 8);
        // The 32-bit seconds stored in the header also place the window below, so both state the
        // same time.
        const float seconds = table.timeMs[r] / 1000;
        putFloat(header, 14, static_cast<float>(r));
        putFloat(header, 18, seconds);
        putFloat(header, 22, table.riseTimeMs[r]);
        putFloat(header, 30, table.amplitudePa[r]);
        putFloat(header, 34, table.chargePaMs[r]);
        putFloat(header, 118, table.halfWidthMs[r]);
        putFloat(header, 122, table.width90Ms[r]);
        putFloat(header, 126, table.width25Ms[r]);

        // The window [first, first + n) in samples of the channel; positions outside the data
        // take the nearest sample inside it.
        const double at = static_cast<double>(seconds) * 1000.0 / msPerSample + 0.5;
        // Adding 0.5 and truncating rounds to the nearest sample: 250 ms at 0.1 ms per sample
        // gives 2500, and with n = 1024 the window starts at 2398. The clamp keeps the conversion
        // within the 64-bit range; a position that is not finite becomes sample 0.
        const int64_t eventSample =
            std::isfinite(at) ? static_cast<int64_t>(std::clamp(at, -1e15, 1e15)) : 0;
        const int64_t first = eventSample - before;
        recording.readCountWindow(first, n, counts.data(), buffer, values);
        for (int j = 0; j < n; ++j) {
            storeI16(samples.data() + 2 * j, counts[j]);
        }
        writeBytes(file, header.data(), header.size());
        writeBytes(file, samples.data(), samples.size());

        reporter.step(r, [&] {
            char status[64];
            std::snprintf(status, sizeof status, "Writing Scan record %7d of %7d.", r, count);
            return std::string(status);
        });
        // Leaving here, after both writes, ends the file on a whole record.
        if (progress.lastButton.load() == ControlButton::cancel) break;
    }
}

}  // namespace mv

/*
 * Writes one text line per event and keeps the progress display and the Cancel button served while
 * doing so. eventTableRow builds a line from the table's columns alone, and exportEventTable feeds
 * it the previous event's time and, for episodic recordings, the stored episode and epoch. The
 * epoch arrays must therefore be filled before an episodic export starts.
 */
#include "output/event_table_export.h"

#include <cstdio>
#include <optional>

#include "base/c_number.h"
#include "base/number_format.h"
#include "output/output_file.h"
#include "platform/host.h"
#include "platform/progress_reporter.h"

namespace mv {

namespace {

// The first 13 headers serve continuous recordings and the last three are added for episodic ones,
// so the order must match the cells of eventTableRow.
constexpr const char* kHeaders[16] = {
    "Event #",         "Event type",           "times (sec)",
    "interval (sec)",  "10-90 rise time (ms)", "25%-width (ms)",
    "half-width (ms)", "90% width (ms)",       "amplitude (pA)",
    "Cum. Prob.",      "Charge(fC)",           "wtdtau(ms)",
    "decay ratio",     "Epidosde #",           "Epoch #",
    "Event time (ms)",
};

// A width cell: empty when the width was not measured.
std::string widthCell(float width) {
    return width < 0 ? std::string() : formatSignificant(width, 3);
}

}  // namespace

std::string eventTableHeader(bool episodic) {
    std::string line;
    const int columns = episodic ? 16 : 13;
    for (int c = 0; c < columns; ++c) {
        if (c > 0) line += '\t';
        line += '"';
        line += kHeaders[c];
        line += '"';
    }
    return line;
}

std::string eventTableRow(const EventTable& table, int row, int count, float previousTimeMs,
                          bool episodic, int32_t episode, int32_t epoch, float frameDurationMs) {
    const float time = table.timeMs[row];
    const float amplitude = table.amplitudePa[row];
    const float halfWidth = table.halfWidthMs[row];
    const float width90 = table.width90Ms[row];
    const float charge = table.chargePaMs[row];

    std::string line = std::to_string(row);
    line += '\t';
    line += table.eventType[row];
    line += '\t';
    line += formatFixed(time / 1000, 7, 9, 3);
    line += '\t';
    if (row > 1) line += formatSignificant((time - previousTimeMs) / 1000, 4);
    line += '\t';
    line += formatSignificant(table.riseTimeMs[row], 3);
    line += '\t';
    line += widthCell(table.width25Ms[row]);
    line += '\t';
    line += widthCell(halfWidth);
    line += '\t';
    line += widthCell(width90);
    line += '\t';
    line += formatSignificant(amplitude, 3);
    line += '\t';
    // The row's share of all events, in table order: row 5 of 20 gives 0.25. A cancelled table
    // still divides by the full count and so ends below 1.
    line += formatSignificant(static_cast<float>(row) / static_cast<float>(count), 4);
    line += '\t';
    // A charge of -1 marks one that was not measured and leaves this cell and the next empty.
    if (charge != -1.0f) line += formatSignificant(charge, 4);
    line += '\t';
    // Charge over amplitude is a time, since fC is pA x ms: 150 fC at 30 pA gives 5 ms. A zero
    // amplitude prints a blank instead of dividing.
    if (charge != -1.0f)
        line += amplitude == 0 ? std::string(" ") : formatSignificant(charge / amplitude, 3);
    line += '\t';
    if (width90 > 0 && halfWidth >= 0) line += formatSignificant(halfWidth / width90, 3);
    if (episodic) {
        // Episode and epoch are stored from 0 and printed from 1, so an ignored event (code 4)
        // shows as 5. At 2230 ms in episode index 2 of 1000 ms sweeps the time cell is 230.0.
        const float inEpisode = time - static_cast<float>(episode) * frameDurationMs;
        line += '\t' + std::to_string(episode + 1) + '\t' + std::to_string(epoch + 1) + '\t' +
                printF(inEpisode, 1);
    }
    return line;
}

bool exportEventTable(const ResultFile& tableFile, const EventTable& table, int count,
                      std::span<const int32_t> eventEpisode, std::span<const int32_t> eventEpoch,
                      const DetectParams& params, const FrameGeometry& geometry,
                      ProgressState& progress, Host& host) {
    std::optional<OutputFile> file = openOutputText(tableFile, host, OpenFailure::offerRetry);
    if (!file) return false;
    const bool episodic = geometry.episodicFrames;
    (void)params;
    writeText(*file, eventTableHeader(episodic) + "\n");
    float previous = 0.0f;
    ProgressReporter reporter(host, progress, count, 0);
    for (int i = 1; i <= count; ++i) {
        // The per-event arrays are read for episodic recordings alone; otherwise they may be
        // shorter than the table.
        const int32_t episode = episodic ? eventEpisode[i] : 0;
        const int32_t epoch = episodic ? eventEpoch[i] : 0;
        writeText(*file, eventTableRow(table, i, count, previous, episodic, episode, epoch,
                                       geometry.frameDurationMs) +
                             "\n");
        previous = table.timeMs[i];
        reporter.step(i, [&] {
            // The text takes at most 50 characters even with the widest 32-bit numbers, so it fits
            // the buffer.
            char status[64];
            std::snprintf(status, sizeof status, "Writing summary record %7d of %7d.", i, count);
            return std::string(status);
        });
        // Tested after the row is written, so a cancelled table ends on a whole line and is still
        // finished below.
        if (progress.lastButton.load() == ControlButton::cancel) break;
    }
    // An interrupted run (Ctrl-C) puts no shortened table in place.
    if (progress.interrupted.load()) {
        abandonOutputFile(*file);
        return false;
    }
    return finishOutputFile(*file, host);
}

}  // namespace mv

/*
 * Computes mean, SD and SE of four measurements for all events and for each of three event types,
 * and lays them out twice. One pass over the event table fills a grid of running sums; a second
 * loop turns each cell into a line of readable text and a row of the tab-separated file. The
 * readable text goes straight into the progress state and is capped in length, while the file's
 * text is collected in full and written in one go at the end.
 */
#include "output/summary_statistics.h"

#include <cmath>
#include <optional>

#include "base/number_format.h"
#include "output/output_file.h"

namespace mv {

namespace {

// Each label opens with its own line break, so a row never ends with one. The tab at the end leads
// to the mean column; kTextLabels has the same order without that tab.
constexpr const char* kFileLabels[4] = {"\n\tAmplitude (pA)\t", "\n\tRise time (ms)\t",
                                        "\n\tHalf Width (ms)\t", "\n\t90% Width (ms)\t"};
constexpr const char* kTextLabels[4] = {"\n\tAmplitude (pA)", "\n\tRise time (ms)",
                                        "\n\tHalf Width (ms)", "\n\t90% Width (ms)"};

// Count, sum and sum of squares are enough for mean and SD, so the values need not be kept.
struct Accumulator {
    int n = 0;
    float sum = 0.0f;
    float squares = 0.0f;
};

void add(Accumulator& a, float v) {
    a.n += 1;
    a.sum += v;
    a.squares += v * v;
}

void appendCapped(std::string& text, const std::string& piece) {
    // Returning at the limit also keeps the subtraction below from wrapping around; a piece that
    // crosses the limit is cut, not dropped.
    if (text.size() >= kSummaryTextLimit) return;
    text.append(piece, 0, kSummaryTextLimit - text.size());
}

}  // namespace

bool exportSummaryStatistics(const std::string& dataFile, const ResultFile& summaryFile,
                             const EventTable& table, int count, ProgressState& progress,
                             Host& host) {
    std::string& text = progress.summaryText;
    text.clear();

    // First index: 0 for all events, 1 to 3 for the event type. Second index: the measurement, in
    // the order of `columns` and of the label arrays, which must stay in step.
    Accumulator acc[4][4];
    const std::vector<float>* columns[4] = {&table.amplitudePa, &table.riseTimeMs,
                                            &table.halfWidthMs, &table.width90Ms};
    for (int i = 1; i <= count; ++i) {
        const char type = table.eventType[i];
        // Type '2' gives group 2; an event with another mark gets 0 and counts only among all
        // events.
        const int group = type >= '1' && type <= '3' ? type - '0' : 0;
        for (int k = 0; k < 4; ++k) {
            const float v = (*columns[k])[i];
            // The skip applies to the two width columns alone, so their N can be smaller than that
            // of amplitude and rise time.
            if (k >= 2 && v < 0) continue;  // widths that were not measured
            add(acc[0][k], v);
            if (group != 0) add(acc[group][k], v);
        }
    }

    appendCapped(text, dataFile);
    std::optional<OutputFile> file = openOutputText(summaryFile, host);
    std::string out;
    for (int g = 0; g < 4; ++g) {
        if (g == 0) {
            appendCapped(text, "\n\nAll Events:");
            out += "\t\tMean\tSD\tSE\tN\nAll Events:";
        } else {
            const std::string heading = "Type " + std::to_string(g) + " events only:";
            appendCapped(text, "\n\n" + heading);
            out += "\n" + heading;
        }
        for (int k = 0; k < 4; ++k) {
            const Accumulator& a = acc[g][k];
            if (a.n <= 0) continue;
            const float n = static_cast<float>(a.n);
            const std::string mean = formatSignificant(a.sum / n, 3);
            std::string line = kTextLabels[k];
            line += " " + mean;
            out += kFileLabels[k] + mean + "\t";
            // One or two values get a mean only. For 1, 2 and 3 the sum is 6 and the squares 14:
            // the variance is (14 - 36 / 3) / 2 = 1, so SD is 1 and SE 0.577.
            if (a.n > 2) {
                // Rounding can leave a hair below zero when all values are equal: that is SD 0.
                float variance = (a.squares - a.sum * a.sum / n) / (n - 1);
                // The negated test also turns a NaN into 0, which `variance <= 0` would let
                // through.
                if (!(variance > 0)) variance = 0;
                const float sd = std::sqrt(variance);
                const float se = sd / std::sqrt(n);
                const std::string sdText = formatSignificant(sd, 3);
                const std::string seText = formatSignificant(se, 3);
                line += " +/- " + sdText + " (sd), " + seText + " (se), n = " + std::to_string(a.n);
                out += sdText + "\t" + seText + "\t" + std::to_string(a.n);
            }
            appendCapped(text, line);
        }
    }
    if (!file) return false;
    writeText(*file, out);
    return finishOutputFile(*file, host);
}

}  // namespace mv

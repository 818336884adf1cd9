/*
 * Adds up each sweep's events per epoch and writes them as one line of 42 values, with optional
 * raster lines for the same events. Epoch lengths are worked out once; then, sweep by sweep,
 * scanEpisode stamps the shared per-event arrays and returns the sweep's rows, the loop adds those
 * rows into a fresh EpisodeSums, and episodeValues turns the sums into means, rates and charges.
 * The resume row handed from one scan to the next ties the sweeps together, so episodes cannot be
 * skipped or reordered. The files are finished after the last episode.
 */
#include "output/episode_summary.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/c_number.h"
#include "base/general_format.h"
#include "output/epoch_classification.h"
#include "output/export_results.h"
#include "output/output_file.h"

namespace mv {

namespace {

// The order here is the order in which episodeValues emits its groups of three, so a label and its
// put loop have to move together. The last two groups hold six separate values rather than one per
// epoch, although the line below still heads them Pre, triggered and Post.
constexpr const char* kMeasureLabels[14] = {
    "Events",
    "Freq (Hz)",
    "Mean PSC (pA)",
    "Baseline(pA)",
    "Mean current (pA)",
    "Net Current (pA)",
    "Charge(pC)",
    "Cumulative Amp. (pA)",
    "PSC charge (pC)",
    "mean psc I (pA)",
    "mean rise time (ms)",
    "mean halfwidth (ms)",
    "net psc I/Q (pA/pC) or mean direct response",
    "first triggered event rise time, latency or amplitude (ms, pA)",
};

constexpr const char* kEpochNames[3] = {"Pre", "triggered", "Post"};

using Triple = std::array<float, 3>;

// Per-epoch rates (per second) and lengths (s); the same for every episode.
struct EpochRates {
    Triple rate{};
    Triple length{};
};

// A rate is the reciprocal of the epoch length in seconds, so count x rate is a frequency. With
// delay 200, ignore 50, duration 100 and frame 1000 ms the lengths are 0.15, 0.1 and 0.7 s and the
// rates 6.67, 10 and 1.43.
EpochRates epochRates(const EpochTimes& t) {
    EpochRates r;
    r.rate[0] = t.delay > 0 ? 1000.0f / (t.delay - t.ignore) : 0.0f;
    if (t.duration > 0) {
        r.rate[1] = 1000.0f / t.duration;
        r.rate[2] = 1000.0f / (t.frame - t.delay - t.duration);
    } else {
        // Without a trigger duration the triggered epoch runs to the end of the sweep and Post has
        // no time of its own, which rate 0 marks.
        r.rate[1] = 1000.0f / (t.frame - t.delay);
        r.rate[2] = 0.0f;
    }
    for (int e = 0; e < 3; ++e) r.length[e] = r.rate[e] != 0 ? 1.0f / r.rate[e] : 0.0f;
    return r;
}

// The two tabs after a label leave it spanning its three epoch columns, and the tab before it
// steps past the Episode column. With the times 50, 200, 100 and 1000 ms (ignore, delay, duration,
// frame) the first epoch heading reads "Pre (50 to 200; 150 ms)".
std::string headerLines(const EpochTimes& t, float tauMs) {
    std::string line2;
    for (int k = 0; k < 14; ++k) {
        line2 += '\t';
        line2 += kMeasureLabels[k];
        if (k == 8) line2 += "[est.tauD,w=" + printF(tauMs, 1) + "ms]";
        line2 += "\t\t";
    }
    const float starts[3] = {t.ignore, t.delay, t.delay + t.duration};
    const float ends[3] = {t.delay, t.duration > 0 ? t.delay + t.duration : t.frame, t.frame};
    std::string line3 = "Episode";
    for (int k = 0; k < 14; ++k) {
        for (int e = 0; e < 3; ++e) {
            line3 += '\t';
            line3 += kEpochNames[e];
            if (k == 0) {
                line3 += " (" + printF(starts[e], 0) + " to ";
                line3 += printF(ends[e], 0) + "; ";
                line3 += printF(ends[e] - starts[e], 0) + " ms)";
            }
        }
    }
    return line2 + "\n" + line3 + "\n";
}

// What one episode's counted events add up to, per epoch.
struct EpisodeSums {
    std::array<int, 3> events{};
    Triple amplitude{};
    Triple rise{};
    Triple halfWidth{};
    std::array<int, 3> halfWidthCount{};
    Triple baseline{};
    std::array<int, 3> baselineCount{};
    // Negative means that no triggered event has been taken yet. An episode without one passes -1,
    // -1 and 0 to its last three cells.
    float firstRise = -1.0f;
    float firstLatency = -1.0f;
    float firstAmplitude = 0.0f;
};

// The caller passes episode + 1, so entry 0 of these columns is not used; a row that the column
// lacks counts as 0.
float perEpisode(const std::vector<float>& column, int row) {
    return row >= 0 && row < static_cast<int>(column.size()) ? column[row] : 0.0f;
}

// The 42 values of one episode line, "\t"-separated, after the episode number.
std::string episodeValues(const EpisodeSums& s, const EpochRates& rates, const EventTable& table,
                          int row, float tauMs) {
    Triple meanAmp{}, meanRise{}, meanHalf{}, meanBase{}, base{}, current{}, q{};
    for (int e = 0; e < 3; ++e) {
        meanBase[e] = s.baselineCount[e] != 0 ? s.baseline[e] / s.baselineCount[e] : 0.0f;
        meanAmp[e] = s.events[e] != 0 ? s.amplitude[e] / s.events[e] : 0.0f;
        meanRise[e] = s.events[e] != 0 ? s.rise[e] / s.events[e] : 0.0f;
        meanHalf[e] = s.halfWidthCount[e] != 0 ? s.halfWidth[e] / s.halfWidthCount[e] : 0.0f;
    }
    // An epoch without baseline samples takes the last epoch's that has some.
    float lastBase = 0.0f;
    for (int e = 0; e < 3; ++e) {
        if (s.baselineCount[e] > 0) lastBase = meanBase[e];
    }
    // With sample counts 3, 0, 2 the triggered epoch borrows the Post mean; with no samples at all
    // the baseline is 0. The borrowed value serves the net current and charge, while the Baseline
    // cells print meanBase and so show 0 for the empty epoch.
    for (int e = 0; e < 3; ++e) base[e] = s.baselineCount[e] != 0 ? meanBase[e] : lastBase;
    current = {perEpisode(table.episodePrePa, row), perEpisode(table.episodeTriggeredPa, row),
               perEpisode(table.episodePostPa, row)};
    // Charge is estimated as summed amplitude x tau (pA x ms / 1000 = pC), then spread over the
    // epoch: 5 events averaging 20 pA with tau 10 ms give 1 pC, which is 10 pA over 0.1 s.
    for (int e = 0; e < 3; ++e) {
        const float cumulative = static_cast<float>(s.events[e]) * meanAmp[e];
        q[e] = static_cast<float>(cumulative * tauMs * 0.001 / rates.length[e]);
    }

    std::string out;
    auto put = [&out](float v) {
        out += '\t';
        out += formatGeneral(v, 4);
    };
    for (int e = 0; e < 3; ++e) out += '\t' + std::to_string(s.events[e]);
    for (int e = 0; e < 3; ++e) put(static_cast<float>(s.events[e]) * rates.rate[e]);
    for (int e = 0; e < 3; ++e) put(meanAmp[e]);
    for (int e = 0; e < 3; ++e) put(meanBase[e]);
    for (int e = 0; e < 3; ++e) put(current[e]);
    for (int e = 0; e < 3; ++e) put(current[e] - base[e]);
    for (int e = 0; e < 3; ++e) put((current[e] - base[e]) * rates.length[e]);
    for (int e = 0; e < 3; ++e) put(static_cast<float>(s.events[e]) * meanAmp[e]);
    for (int e = 0; e < 3; ++e) put(static_cast<float>(s.events[e]) * meanAmp[e] * tauMs / 1000);
    for (int e = 0; e < 3; ++e) put(q[e]);
    for (int e = 0; e < 3; ++e) put(meanRise[e]);
    for (int e = 0; e < 3; ++e) put(meanHalf[e]);
    // The triggered current above the mean of its two neighbours: 10 pA against 2 and 4 gives 7
    // pA, and over 0.1 s that is 0.7 pC.
    const float net = q[1] - (q[0] + q[2]) / 2;
    put(net);
    put(net * rates.length[1]);
    put(perEpisode(table.episodeDirectPa, row) - meanBase[0]);
    put(s.firstRise);
    put(s.firstLatency);
    put(s.firstAmplitude);
    return out;
}

}  // namespace

EpisodeStageResult exportEpisodeSummary(const EpisodeFiles& files, const EventTable& table,
                                        std::span<int32_t> eventEpisode,
                                        std::span<int32_t> eventEpoch, const DetectParams& params,
                                        const FrameGeometry& geometry, Host& host) {
    std::optional<OutputFile> summary = openOutputText(files.summary, host);
    if (!summary) return EpisodeStageResult::notCreated;
    std::optional<OutputFile> raster;
    std::optional<OutputFile> rasterEpisodes;
    if (isYes(params.rasterFile)) {
        raster = openOutputText(files.raster, host);
        if (!raster) return EpisodeStageResult::notCreated;
    }
    if (isYes(params.rasterWithEpisodes)) {
        rasterEpisodes = openOutputText(files.rasterEpisodes, host);
        if (!rasterEpisodes) return EpisodeStageResult::notCreated;
    }

    const EpochTimes times = epochTimes(params, geometry);
    const EpochRates rates = epochRates(times);
    const float tau = params.tauEstimateMs;
    const int count = exportRowCount(table, std::min(eventEpisode.size(), eventEpoch.size()));
    writeText(*summary, headerLines(times, tau));

    std::string rasterLine;
    std::string timesLine;
    std::string episodesLine;
    int resume = 1;
    for (int episode = 0; episode < geometry.frameCount; ++episode) {
        const std::string number = std::to_string(episode + 1);
        const float start = static_cast<float>(episode) * times.frame;
        rasterLine = number;
        timesLine.clear();
        episodesLine.clear();
        EpisodeSums s;
        const EpisodeRows rows =
            scanEpisode(table, count, times, episode, resume, eventEpisode, eventEpoch);
        // The row at `end` still carries this sweep's stamp until the next scan replaces it, so
        // the loop below must stop short of it.
        resume = rows.end;
        for (int i = rows.first; i < rows.end; ++i) {
            const int c = eventEpoch[i];
            // Ignored events have to be dropped before `c` is used as an index, since the sums
            // have three slots; this keeps them out of the rasters too.
            if (c >= 4) continue;
            const float r = table.timeMs[i] - start;
            // Events of type '3' add no baseline sample, so the baseline mean may rest on fewer
            // events than the amplitude mean.
            if (table.eventType[i] != '3') {
                s.baselineCount[c] += 1;
                s.baseline[c] += table.baselinePa[i];
            }
            if (c == 1 && s.firstRise < 0) {
                s.firstRise = table.riseTimeMs[i];
                // Latency counts from the trigger: an event at 2230 ms in episode index 2 of 1000
                // ms sweeps has r = 230, and with delay 200 its latency is 30 ms.
                s.firstLatency = r - times.delay;
                s.firstAmplitude = table.amplitudePa[i];
            }
            s.amplitude[c] += table.amplitudePa[i];
            s.rise[c] += table.riseTimeMs[i];
            if (table.halfWidthMs[i] > 0) {
                s.halfWidth[c] += table.halfWidthMs[i];
                s.halfWidthCount[c] += 1;
            }
            const std::string at = printF(r, 1);
            rasterLine += '\t' + at;
            timesLine += at + '\t';
            episodesLine += number + '\t';
            s.events[c] += 1;
        }
        writeText(*summary, number + episodeValues(s, rates, table, episode + 1, tau) + "\n");
        if (raster) writeText(*raster, rasterLine + "\n");
        if (rasterEpisodes) writeText(*rasterEpisodes, timesLine + "\n" + episodesLine + "\n");
    }

    bool ok = finishOutputFile(*summary, host);
    // The call stands before `&& ok` so that this file is finished even when an earlier one
    // failed.
    if (raster) ok = finishOutputFile(*raster, host) && ok;
    if (rasterEpisodes) ok = finishOutputFile(*rasterEpisodes, host) && ok;
    return ok ? EpisodeStageResult::written : EpisodeStageResult::writeFailed;
}

}  // namespace mv

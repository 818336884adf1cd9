// morvelan --plots --cells: the summary sheet and average event of each recording, and the batch
// table, on recordings with too few events to show much, and the table's figures against the
// event tables the same batch wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_fixture.h"
#include "base/c_number.h"
#include "support/psc_train.h"
#include "synth/synthetic_abf.h"
#include "synth/synthetic_events.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::pngSize;

std::vector<std::string> split(const std::string& line, char sep = '\t') {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, sep)) cells.push_back(cell);
    if (!line.empty() && line.back() == sep) cells.emplace_back();
    return cells;
}

// The batch table by column name, one map per row, in order.
std::vector<std::map<std::string, std::string>> cellRows(const std::string& path) {
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream in(test::readFileBytes(path));
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = split(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = split(line);
        EXPECT_EQ(cells.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        for (size_t k = 0; k < header.size() && k < cells.size(); ++k) row[header[k]] = cells[k];
        rows.push_back(row);
    }
    return rows;
}

double num(const std::string& text) {
    return readDouble(text.c_str());
}

// Twenty seconds at 20 kHz on a level of 0 pA, inward events of -30 pA (rise 0.5 ms, decay
// 5 ms) at `onsetsMs`; `noise` pA of white noise.
SyntheticTrace eventsAt(const std::vector<double>& onsetsMs, float noise) {
    SyntheticTrace t;
    t.sampleCount = 20 * 20000;
    t.noiseSdPa = noise;
    t.seed = 5;
    for (double on : onsetsMs) {
        SyntheticEvent e;
        e.onsetMs = on;
        e.amplitudePa = -30.0f;
        t.events.push_back(e);
    }
    return t;
}

std::vector<double> every(double fromMs, double stepMs, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(fromMs + stepMs * i);
    return v;
}

struct DegenerateCase {
    const char* name;
    SyntheticTrace trace;
    int events;
    bool fitted;  // the average event gets time constants
};

struct SummaryOutputs : test::ConsoleDataTest, ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(SummaryOutputs, EveryRecordingGetsItsSheetAverageAndRow) {
    const DegenerateCase& c = GetParam();
    ASSERT_TRUE(test::writeExample(at("cell.abf"), c.trace));
    const ProgramRun run =
        morvelan(test::kTrigger + " --quiet --plots --cells cells.tsv cell.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pngSize(at("CELL_plots.png")), (std::pair<uint32_t, uint32_t>{1200, 900}));
    const std::string average = test::readFileBytes(at("CELL_average.tsv"));
    const auto rows = cellRows(at("cells.tsv"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.at("recording"), "cell.abf");
    EXPECT_EQ(row.at("status"), "ok");
    EXPECT_EQ(num(row.at("events")), c.events);
    EXPECT_EQ(num(row.at("Type I")), c.events);  // isolated events: one type only
    EXPECT_DOUBLE_EQ(num(row.at("duration (s)")), 20.0);
    EXPECT_NEAR(num(row.at("frequency (Hz)")), c.events / 20.0, 1e-6);
    EXPECT_EQ(row.at("rejected triggers"), "0");
    EXPECT_EQ(num(row.at("trigger (pA/ms)")), -4.0);
    if (c.events == 0) {
        EXPECT_EQ(row.at("median amplitude (pA)"), "nan");
        EXPECT_EQ(row.at("median charge (fC)"), "nan");
    } else {
        EXPECT_NEAR(num(row.at("median amplitude (pA)")), -30.0, 1.5);
    }
    if (c.fitted) {
        EXPECT_NEAR(num(row.at("rise tau (ms)")), 0.5, 0.05);
        EXPECT_NEAR(num(row.at("decay tau (ms)")), 5.0, 0.5);
        EXPECT_NE(average.find("fit: rise"), std::string::npos);
    } else {
        EXPECT_EQ(row.at("rise tau (ms)"), "nan");
        EXPECT_EQ(row.at("decay tau (ms)"), "nan");
        EXPECT_NE(average.find("no fit: " + std::to_string(c.events) + " isolated Type I events"),
                  std::string::npos)
            << average;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SummaryOutputs,
    ::testing::Values(DegenerateCase{"NoEvents", eventsAt({}, 0.5f), 0, false},
                      DegenerateCase{"OneEvent", eventsAt({5000.0}, 0.5f), 1, false},
                      DegenerateCase{"TwoEvents", eventsAt({5000.0, 12000.0}, 0.5f), 2, false},
                      // Noise-free: every amplitude and every interval the same.
                      DegenerateCase{"EqualIntervalsAndAmplitudes",
                                     eventsAt(every(300.0, 500.0, 39), 0.0f), 39, true}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

// Events that the half-width rule removes are counted as rejected triggers, per recording.
TEST_F(SummaryOutputs, RejectedTriggersAreCountedPerRecording) {
    ASSERT_TRUE(test::writeExample(at("a.abf"), eventsAt(every(300.0, 500.0, 12), 0.5f)));
    ASSERT_TRUE(test::writeExample(at("b.abf"), eventsAt(every(300.0, 1000.0, 5), 0.5f)));
    // Their half width is about 4 ms: a limit of 20 ms keeps none.
    const ProgramRun run = morvelan(test::kTrigger +
                                        " --set 'Half width > (negative for <)=20' --quiet"
                                        " --cells cells.tsv a.abf b.abf",
                                    data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = cellRows(at("cells.tsv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("events"), "0");
    EXPECT_EQ(rows[0].at("rejected triggers"), "12");
    EXPECT_EQ(rows[1].at("events"), "0");
    EXPECT_EQ(rows[1].at("rejected triggers"), "5");
}

// --plots-format svg: the sheet as SVG as well, text kept as text.
TEST_F(SummaryOutputs, SvgCopyOfTheSheet) {
    ASSERT_TRUE(test::writeExample(at("cell.abf"), eventsAt(every(300.0, 500.0, 12), 0.5f)));
    const ProgramRun run =
        morvelan(test::kTrigger + " --quiet --plots --plots-format svg cell.abf", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pngSize(at("CELL_plots.png")), (std::pair<uint32_t, uint32_t>{1200, 900}));
    const std::string svg = test::readFileBytes(at("CELL_plots.svg"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 1200 900\""), std::string::npos);
    EXPECT_NE(svg.find("cell.abf: 12 events in 20 s analysed"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // Nothing left under a temporary name.
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }
}

// A recording that fails and one that is not an ABF file keep their rows, with the reason.
TEST_F(SummaryOutputs, FailedRecordingsGetARowWithTheReason) {
    ASSERT_TRUE(test::writeExample(at("good.abf"), eventsAt(every(300.0, 500.0, 12), 0.5f)));
    {
        std::FILE* f = std::fopen(at("broken.abf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a recording", f);
        std::fclose(f);
    }
    const ProgramRun run =
        morvelan(test::kTrigger + " --quiet --plots --cells cells.tsv good.abf broken.abf", data);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto rows = cellRows(at("cells.tsv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_EQ(rows[1].at("recording"), "broken.abf");
    EXPECT_EQ(rows[1].at("status").rfind("failed: ", 0), 0u) << rows[1].at("status");
    EXPECT_GT(rows[1].at("status").size(), std::string("failed: ").size());
    EXPECT_EQ(rows[1].at("events"), "nan");
    EXPECT_TRUE(fs::exists(at("GOOD_plots.png")));
    EXPECT_FALSE(fs::exists(at("BROKEN_plots.png")));
}

// The median of the numbers in column `col` of the event table's rows, cells of values not
// measured left out; nan for none.
double tableMedian(const std::vector<std::vector<std::string>>& rows, size_t col) {
    std::vector<double> v;
    for (const auto& r : rows) {
        if (col >= r.size() || r[col].empty() || r[col] == " ") continue;
        const double x = num(r[col]);
        if (col == 4 && x < 0.0) continue;  // the rise is written as -1 when not measured
        v.push_back(x);
    }
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Equal within the rounding of the event table (3 significant digits; 4 for the charge).
void expectRounded(const std::string& cell, double fromTable, const char* what) {
    if (std::isnan(fromTable)) {
        EXPECT_EQ(cell, "nan") << what;
        return;
    }
    EXPECT_NEAR(num(cell), fromTable, 0.006 * std::abs(fromTable) + 1e-6) << what;
}

// The batch table's figures for three recordings against the event tables (.PRN) the same batch
// wrote: counts by type, rate, medians and the mean amplitude.
TEST_F(SummaryOutputs, BatchTableAgreesWithTheEventTables) {
    struct Recording {
        std::string name;
        double durationS;
    };
    std::vector<Recording> recordings;
    ASSERT_TRUE(test::writeExample(at("cell01.abf"), test::gapFreeExample()));
    recordings.push_back({"cell01.abf", 1.0});
    test::PscTrainSettings settings;
    settings.seconds = 30.0;
    settings.snrLow = settings.snrHigh = 10.0;
    settings.seed = 9;
    ASSERT_TRUE(writeSyntheticAbf(at("train.abf"), test::makePscTrain(settings).abf));
    recordings.push_back({"train.abf", 30.0});
    const std::string source = test::testDataDir();
    if (!source.empty()) {
        fs::copy_file(source + "/17o05026_vc_stim.abf", at("17o05026_vc_stim.abf"));
        recordings.push_back({"17o05026_vc_stim.abf", 0.0});
    }
    std::string names;
    for (const Recording& r : recordings) names += " " + r.name;
    const ProgramRun run = morvelan(test::kTrigger + " --quiet --cells cells.tsv" + names, data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = cellRows(at("cells.tsv"));
    ASSERT_EQ(rows.size(), recordings.size());
    for (size_t i = 0; i < recordings.size(); ++i) {
        SCOPED_TRACE(recordings[i].name);
        const auto& row = rows[i];
        EXPECT_EQ(row.at("recording"), recordings[i].name);
        std::string table = recordings[i].name;
        table = table.substr(0, table.rfind('.')) + ".PRN";
        std::transform(table.begin(), table.end(), table.begin(), ::toupper);
        const std::vector<std::string> lines = test::crlfLines(test::readFileBytes(at(table)));
        ASSERT_GE(lines.size(), 2u);
        std::vector<std::vector<std::string>> events;
        for (size_t k = 2; k < lines.size(); ++k) events.push_back(split(lines[k]));
        EXPECT_EQ(num(row.at("events")), static_cast<double>(events.size()));
        int byType[3] = {0, 0, 0};
        double sum = 0.0;
        for (const auto& e : events) {
            ++byType[e[1][0] - '1'];
            sum += num(e[8]);
        }
        EXPECT_EQ(num(row.at("Type I")), byType[0]);
        EXPECT_EQ(num(row.at("Type II")), byType[1]);
        EXPECT_EQ(num(row.at("Type III")), byType[2]);
        const double duration = num(row.at("duration (s)"));
        if (recordings[i].durationS > 0.0) {
            EXPECT_DOUBLE_EQ(duration, recordings[i].durationS);
        }
        EXPECT_NEAR(num(row.at("frequency (Hz)")), events.size() / duration, 1e-4);
        expectRounded(row.at("median amplitude (pA)"), tableMedian(events, 8), "amplitude");
        expectRounded(row.at("mean amplitude (pA)"), sum / static_cast<double>(events.size()),
                      "mean amplitude");
        expectRounded(row.at("median 10-90 rise (ms)"), tableMedian(events, 4), "rise");
        expectRounded(row.at("median half-width (ms)"), tableMedian(events, 6), "half width");
        expectRounded(row.at("median charge (fC)"), tableMedian(events, 10), "charge");
        EXPECT_GE(events.size(), 5u);
    }
}

}  // namespace
}  // namespace mv

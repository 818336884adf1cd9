// The batch table's row of an analysed file is made from the run's own opened recording: the
// average event reads its stretches through it, so the row does not depend on what lies at the
// recording's path once the run has opened it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/batch_worker.h"
#include "summary/batch_cells.h"
#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace mv {
namespace {

struct PathCase {
    const char* name;
    bool movedAway;  // the file is renamed away before the summaries see it
};

class BatchCellsRow : public ::testing::TestWithParam<PathCase> {};

// The row's text for one file analysed as a batch of one, the recording named without its folder.
std::string rowOfBatch(bool movedAway, int& averaged) {
    test::TempDir dir;
    const std::string abf = dir.file("cell.abf");
    EXPECT_TRUE(test::writeExample(abf, test::gapFreeExample()));
    test::RunHarness harness;
    harness.set("Enable Sweep Display=0");
    test::RecordingHost host;
    BatchCells cells;
    RunContext ctx = harness.context(host);
    const FileAnalysed keep = cells.fileAnalysed();
    ctx.fileAnalysed = [&](const Recording& recording, const EventTable& table,
                           const DetectParams& params, const FrameGeometry& geometry, int frames) {
        // Whatever now lies at the path is no longer this recording.
        if (movedAway) {
            EXPECT_EQ(std::rename(abf.c_str(), dir.file("gone.abf").c_str()), 0);
        }
        keep(recording, table, params, geometry, frames);
    };
    BatchSelection selection;
    selection.files = {abf};
    BatchOutcome outcome;
    runBatch(selection, std::as_const(harness.params), ctx, &outcome,
             [&](const FileOutcome& file) { cells.afterFile(file, ""); });
    EXPECT_EQ(cells.rows().size(), 1u);
    if (cells.rows().empty()) return {};
    averaged = cells.rows().front().averaged;
    std::string text = cellTableText(cells.rows());
    const std::size_t at = text.find(abf);
    if (at != std::string::npos) text.replace(at, abf.size(), "cell.abf");
    return text;
}

TEST_P(BatchCellsRow, AverageIsReadThroughTheRunsRecording) {
    int averagedInPlace = 0, averaged = 0;
    const std::string inPlace = rowOfBatch(false, averagedInPlace);
    const std::string row = rowOfBatch(GetParam().movedAway, averaged);
    EXPECT_GT(averaged, 0);
    EXPECT_EQ(row, inPlace);
    EXPECT_NE(row.find("\tok\t"), std::string::npos) << row;
}

INSTANTIATE_TEST_SUITE_P(Path, BatchCellsRow,
                         ::testing::Values(PathCase{"InPlace", false}, PathCase{"MovedAway", true}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mv

// runBatch over small synthetic recordings: one run per file with its own geometry and scaling,
// the title and summary reports, a cancelled or failing file amid others, and the detection
// state that carries from file to file.
#include "run/batch_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_names.h"
#include "detect/detection_state.h"
#include "recording/frame_geometry.h"
#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

struct TitleHost : test::RecordingHost {
    void showRecording(const std::string& path, bool done) override {
        titles.push_back(windowTitle(afterLastSeparator(path), done));
    }
    std::vector<std::string> titles;
};

// Every case runs with one thread and with two (frames prepared on a second thread, the next
// recording opened ahead).
struct BatchTest : ::testing::TestWithParam<int> {
    test::TempDir dir;
    TitleHost host;
    test::RunHarness run;

    BatchSelection cells(std::initializer_list<const char*> names) {
        BatchSelection s;
        for (const char* name : names) {
            const std::string path = dir.file(name);
            EXPECT_TRUE(test::writeExample(path, test::gapFreeExample()));
            s.files.push_back(path);
        }
        return s;
    }
    int batch(BatchSelection s, BatchOutcome& outcome,
              const std::function<void(const FileOutcome&)>& afterFile = {}) {
        s.threads = GetParam();
        return runBatch(s, run.params, run.context(host), &outcome, afterFile);
    }
    std::string file(const std::string& name) { return test::readFileBytes(dir.file(name)); }
    const std::string& currentTitle() const { return host.titles.back(); }
};

// Everything of an event table after its path line.
std::string tableBody(const std::string& table) {
    return table.substr(table.find("\r\n") + 2);
}

TEST_P(BatchTest, CancelOnTheSecondOfThreeFilesLeavesTheOthersAlone) {
    const BatchSelection s = cells({"aaa.abf", "bbb.abf", "ccc.abf"});
    host.onDraw = [&] {
        const auto& p = host.shown.back();
        if (currentTitle() == "MORVELAN - bbb.abf" && p.phase == "Detecting" && p.percent >= 50) {
            run.progress.lastButton.store(ControlButton::cancel);
        }
    };
    BatchOutcome outcome;
    EXPECT_EQ(batch(s, outcome), 1);
    EXPECT_EQ(host.titles,
              (std::vector<std::string>{"MORVELAN - aaa.abf", "MORVELAN - aaa.abf->Done",
                                        "MORVELAN - bbb.abf", "MORVELAN - ccc.abf",
                                        "MORVELAN - ccc.abf->Done"}));
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(outcome.interrupted);
    ASSERT_EQ(outcome.files.size(), 3u);
    EXPECT_TRUE(outcome.files[1].report.cancelled);
    EXPECT_EQ(outcome.files[2].report.frames, 10);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AAA.PRN", "AAA_params.mvl", "CCC.PRN",
                                               "CCC_params.mvl", "SAA.PRN", "SCC.PRN", "aaa.abf",
                                               "aaad.sca", "bbb.abf", "ccc.abf", "cccd.sca"}));
    // The third file ran as the first did: same recording, same table.
    EXPECT_EQ(tableBody(file("CCC.PRN")), tableBody(file("AAA.PRN")));
    // Each file of a multi-file batch scaled itself on its first ten frames (the second was
    // cancelled only after that).
    EXPECT_EQ(test::statusesIn(host, "Autoscaling").size(), 3u * 10u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_P(BatchTest, DetectionStateIsResetOncePerBatchNotPerFile) {
    BatchOutcome outcome;
    batch(cells({"aaa.abf", "bbb.abf"}), outcome);
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_NE(outcome.files[0].detection.runningBaseline, kNoBaseline);

    // A new batch starts afresh: the same recording (ccc is aaa) leaves the state it left as the
    // first file of the first batch.
    BatchOutcome again;
    batch(cells({"ccc.abf"}), again);
    ASSERT_EQ(again.files.size(), 1u);
    EXPECT_EQ(again.files[0].detection.runningBaseline, outcome.files[0].detection.runningBaseline);
    EXPECT_EQ(again.files[0].detection.decayComplete, outcome.files[0].detection.decayComplete);
}

TEST_P(BatchTest, AFileThatCannotBeOpenedIsReportedAndTheBatchGoesOn) {
    BatchSelection s;
    s.files.push_back(dir.file("notes.abf"));
    test::writeFileBytes(s.files.back(), "not a recording");
    const BatchSelection good = cells({"aaa.abf"});
    s.files.push_back(good.files[0]);
    BatchOutcome outcome;
    EXPECT_EQ(batch(s, outcome), 1);
    // Opened once: one report of the reason, then the file's failure.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text.rfind("Error opening file in GetInfo\n", 0), 0u);
    EXPECT_EQ(host.messages[1].caption, "Error");
    EXPECT_EQ(host.messages[1].text, "Error in Morvelan");
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.files[0].result, 0);
    EXPECT_EQ(currentTitle(), "MORVELAN - aaa.abf->Done");
    EXPECT_TRUE(fs::exists(dir.file("AAA.PRN")));
    // The last run's result is the batch's.
    BatchOutcome last;
    EXPECT_EQ(batch({{s.files[0]}, false, false, {}}, last), 0);
}

TEST_P(BatchTest, EachFileOfAListGetsItsOwnGeometryFrameListAndScaling) {
    const BatchSelection s = cells({"aaa.abf"});
    const std::string shortFile = dir.file("bbb.abf");
    ASSERT_TRUE(writeSyntheticAbf(
        shortFile, singleChannelRecording(std::vector<float>(3 * 2048, 0.0f), 50.0f)));
    BatchSelection both = s;
    both.files.push_back(shortFile);
    std::snprintf(run.params.frameList, sizeof run.params.frameList, "2..3");
    run.params.autoScaleMode = 'S';
    BatchOutcome outcome;
    batch(both, outcome);
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_EQ(outcome.files[0].report.frames, 10);
    EXPECT_EQ(outcome.files[1].report.frames, 3);
    EXPECT_STREQ(run.params.frameList, "1..3");
    EXPECT_EQ(test::statusesIn(host, "Autoscaling").size(), 10u + 3u);
    EXPECT_EQ(run.params.lastFrame, 3);
}

TEST_P(BatchTest, TheRecordIsOnlyReadAndWhatTheRunsDecidedComesBackInTheOutcome) {
    const BatchSelection s = cells({"aaa.abf"});
    const std::string shortFile = dir.file("bbb.abf");
    ASSERT_TRUE(writeSyntheticAbf(
        shortFile, singleChannelRecording(std::vector<float>(3 * 2048, 0.0f), 50.0f)));
    BatchSelection both = s;
    both.files.push_back(shortFile);
    both.threads = GetParam();
    std::snprintf(run.params.frameList, sizeof run.params.frameList, "2..3");
    run.params.autoScaleMode = 'S';
    run.params.peakAverageMs = 0.0f;  // below one sample: each run clamps it
    run.params.showTraces = 'N';
    run.params.showEvents = 'Y';
    const DetectParams& record = run.params;
    BatchOutcome outcome;
    runBatch(both, record, run.context(host), &outcome);
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_EQ(outcome.files[1].report.frames, 3);
    // The record as it was set...
    EXPECT_STREQ(record.frameList, "2..3");
    EXPECT_EQ(record.autoScaleMode, 'S');
    EXPECT_EQ(record.peakAverageMs, 0.0f);
    EXPECT_EQ(record.showEvents, 'Y');
    // ...and what the runs decided: the last file's frames, its scaling, the clamped times.
    EXPECT_STREQ(outcome.decisions.params.frameList, "1..3");
    EXPECT_EQ(outcome.decisions.params.lastFrame, 3);
    EXPECT_EQ(outcome.decisions.params.autoScaleMode, 'S');
    EXPECT_EQ(outcome.decisions.params.peakAverageMs, 0.05f);  // one sample interval
    EXPECT_EQ(outcome.decisions.live.review, ReviewMode::byEvent);
}

TEST_P(BatchTest, ASingleChosenFileKeepsWhatWasSetAfterItWasOpened) {
    const BatchSelection chosen = cells({"aaa.abf", "bbb.abf"});
    BatchSelection s = chosen;
    s.singleFile = true;
    // As the Open command leaves a single chosen file (shell/examine_file.h).
    ASSERT_TRUE(examineRecording(run.params, s.files[0], host));
    run.params.fileInfoLoaded = 1;
    std::snprintf(run.params.frameList, sizeof run.params.frameList, "2..4");
    run.params.autoScaleMode = 'O';
    run.params.traceMax[0] = run.params.traceMax[1] = 10.0f;  // usable limits keep the mode
    run.params.traceMin[0] = run.params.traceMin[1] = -10.0f;
    s.statusBox = true;
    BatchOutcome outcome;
    batch(s, outcome);
    ASSERT_EQ(outcome.files.size(), 1u);  // a single-file selection runs its one file
    EXPECT_EQ(outcome.files[0].report.frames, 3);
    EXPECT_EQ(test::statusesIn(host, "Autoscaling"), std::vector<std::string>{"Frame   2"});
    // The summary text after the file, in the "Quillon" box.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Quillon");
    EXPECT_EQ(host.messages[0].text, run.progress.summaryText);
    EXPECT_EQ(host.messages[0].text.rfind(s.files[0] + "\n\nAll Events:\n", 0), 0u);
}

TEST_P(BatchTest, AnInterruptedBatchStartsNoFurtherFile) {
    const BatchSelection s = cells({"aaa.abf", "bbb.abf"});
    host.onDraw = [&] {
        if (host.shown.back().phase == "Detecting" && host.shown.back().percent >= 50) {
            run.progress.interrupted.store(true);
            run.progress.lastButton.store(ControlButton::cancel);
        }
    };
    BatchOutcome outcome;
    batch(s, outcome);
    run.progress.interrupted.store(false);
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(host.titles, std::vector<std::string>{"MORVELAN - aaa.abf"});
    EXPECT_FALSE(fs::exists(dir.file("AAA.PRN")));
    EXPECT_FALSE(fs::exists(dir.file("BBB.PRN")));
}

INSTANTIATE_TEST_SUITE_P(Threads, BatchTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "thread";
                         });

}  // namespace
}  // namespace mv

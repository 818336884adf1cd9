// RunFile on small synthetic recordings: the autoscale decision and pass, the clamping of the
// time parameters, the review flags at Go, cancel and interruption in each phase, and the names
// of the result files.
#include "run/run_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "recording/frame_geometry.h"
#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> frameStatuses(std::initializer_list<int> frames) {
    std::vector<std::string> out;
    char text[32];
    for (int f : frames) {
        std::snprintf(text, sizeof text, "Frame %3d", f);
        out.push_back(text);
    }
    return out;
}

struct RunFileTest : ::testing::Test {
    test::TempDir dir;
    test::RecordingHost host;
    test::RunHarness run;
    std::string cell = dir.file("cell01.abf");

    void SetUp() override { ASSERT_TRUE(test::writeExample(cell, test::gapFreeExample())); }

    // The header examined, then the run; the report of the run.
    RunReport go(const std::string& path) {
        EXPECT_TRUE(examineRecording(run.params, path, host));
        return goAsSet(path);
    }
    // The run with the geometry and frame list as they are.
    RunReport goAsSet(const std::string& path) {
        RunReport report;
        EXPECT_EQ(RunFile(run.params, path, run.context(host), run.detection, &report), 1);
        return report;
    }
    // The files beside the data files, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The phases shown, each once, in the order they first appeared.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& p : host.shown) {
            if (out.empty() || out.back() != p.phase) out.push_back(p.phase);
        }
        return out;
    }
};

const std::vector<std::string> kAllResults = {"CELL01.PRN", "CELL01_params.mvl", "CELS01.PRN",
                                              "cell01.abf", "cell01d.sca"};

TEST_F(RunFileTest, AutoscaleScansTheFramesItsModeAsksFor) {
    // A flat recording of 20 frames, 1 count of noise-free current.
    const std::string flat = dir.file("flat.abf");
    ASSERT_TRUE(
        writeSyntheticAbf(flat, singleChannelRecording(std::vector<float>(40960, 5.0f), 50.0f)));
    struct Case {
        char mode;
        const char* frames;
        bool usableLimits;
        std::vector<std::string> scanned;
        char modeAfter;
    };
    const Case cases[] = {
        {'T', "1..4", true, frameStatuses({1, 2, 3, 4}), 'S'},
        {'T', "1..20", true, frameStatuses({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 'S'},
        {'O', "3..6", true, frameStatuses({3}), 'S'},
        {'A', "5..7,12", true, frameStatuses({5, 6, 7, 12}), 'S'},
        {'S', "1..20", true, {}, 'S'},
        // Unusable limits (max not above min) turn 'S' into 'T'.
        {'S', "1..20", false, frameStatuses({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 'S'},
        {'S', "2..3", false, frameStatuses({2, 3}), 'S'},
        // 'E' (not offered in the dialog) scans nothing and becomes 'S'.
        {'E', "1..20", true, {}, 'S'},
        {'F', "1..20", false, {}, 'F'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.mode) + " " + c.frames);
        host.shown.clear();
        ASSERT_TRUE(examineRecording(run.params, flat, host));
        std::snprintf(run.params.frameList, sizeof run.params.frameList, "%s", c.frames);
        run.params.autoScaleMode = c.mode;
        run.params.traceMax[0] = 7.0f;
        run.params.traceMin[0] = c.usableLimits ? -7.0f : 7.0f;
        run.params.traceMax[1] = 3.0f;
        run.params.traceMin[1] = -3.0f;
        goAsSet(flat);
        EXPECT_EQ(test::statusesIn(host, "Autoscaling"), c.scanned);
        EXPECT_EQ(run.params.autoScaleMode, c.modeAfter);
        EXPECT_EQ(host.shown.at(c.scanned.empty() ? 0 : c.scanned.size()).phase, "Detecting");
        if (!c.scanned.empty()) {
            // The flat current after the baseline shift, and its derivative, both 0.
            EXPECT_EQ(run.params.traceMax[0], 0.0f);
            EXPECT_EQ(run.params.traceMin[0], 0.0f);
            EXPECT_EQ(run.params.traceMax[1], 0.0f);
            EXPECT_EQ(run.params.traceMin[1], 0.0f);
        } else if (c.mode == 'F') {
            // +- 32768 counts of 10 V / 0.01 V/pA / 32768: +- 1000 pA in both panels.
            EXPECT_FLOAT_EQ(run.params.traceMax[0], 1000.0f);
            EXPECT_FLOAT_EQ(run.params.traceMin[0], -1000.0f);
            EXPECT_FLOAT_EQ(run.params.traceMax[1], 1000.0f);
            EXPECT_FLOAT_EQ(run.params.traceMin[1], -1000.0f);
        } else {
            EXPECT_EQ(run.params.traceMax[0], 7.0f);
            EXPECT_EQ(run.params.traceMin[0], -7.0f);
        }
    }
}

// The autoscale pass reads the last, short frame as the detection pass does: past the data the
// last sample goes on, so the limits hold the recording's current, not a jump to raw 0.
TEST_F(RunFileTest, AutoscaleLimitsNeverSeePastTheData) {
    const std::string far = dir.file("far.abf");
    // Two frames of 2048, the second 96 samples short, flat at -300 pA (raw 0 reads as 0 pA).
    ASSERT_TRUE(
        writeSyntheticAbf(far, singleChannelRecording(std::vector<float>(4000, -300.0f), 50.0f)));
    ASSERT_TRUE(examineRecording(run.params, far, host));
    ASSERT_EQ(run.params.lastFrame, 2);
    run.params.autoScaleMode = 'A';
    run.params.autoShiftBaseline = 'N';
    goAsSet(far);
    EXPECT_EQ(test::statusesIn(host, "Autoscaling"), frameStatuses({1, 2}));
    EXPECT_NEAR(run.params.traceMax[0], -300.0f, 0.05f);
    EXPECT_NEAR(run.params.traceMin[0], -300.0f, 0.05f);
    EXPECT_NEAR(run.params.traceMax[1], 0.0f, 0.05f);
    EXPECT_NEAR(run.params.traceMin[1], 0.0f, 0.05f);
}

TEST_F(RunFileTest, CancelDuringAutoscaleEndsOnlyThePass) {
    host.onDraw = [&] {
        if (host.shown.back().phase == "Autoscaling")
            run.progress.lastButton.store(ControlButton::cancel);
    };
    const RunReport report = go(cell);
    EXPECT_EQ(test::statusesIn(host, "Autoscaling"), frameStatuses({1}));
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.frames, 10);
    EXPECT_EQ(report.events, 7);
    EXPECT_EQ(run.params.autoScaleMode, 'S');
    EXPECT_EQ(files(), kAllResults);
}

// Ctrl-C sets only `interrupted` (a signal handler stores what it can); the pass stops after the
// frame in hand and no frame is detected, even in mode 'A', which would read every frame.
TEST_F(RunFileTest, InterruptDuringAutoscaleEndsTheRun) {
    host.onDraw = [&] {
        if (host.shown.back().phase == "Autoscaling") run.progress.interrupted.store(true);
    };
    ASSERT_TRUE(examineRecording(run.params, cell, host));
    run.params.autoScaleMode = 'A';
    const RunReport report = goAsSet(cell);
    run.progress.interrupted.store(false);
    EXPECT_EQ(test::statusesIn(host, "Autoscaling"), frameStatuses({1}));
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.frames, 0);
    EXPECT_EQ(run.progress.lastButton.load(), ControlButton::cancel);
    EXPECT_EQ(files(), std::vector<std::string>{"cell01.abf"});
}

TEST_F(RunFileTest, TimeParametersAreBroughtIntoRangeOfTheSampleInterval) {
    SyntheticTrace slow = test::quietExample();
    slow.sampleIntervalMs = 0.1;
    slow.sampleCount = 5000;
    const std::string path = dir.file("slow.abf");
    ASSERT_TRUE(test::writeExample(path, slow));
    DetectParams& p = run.params;
    p.diffWindowMs = 50.0f;  // 500 samples: at most 200, so 20 ms
    p.peakSearchMs = 0.05f;  // below one sample: one sample
    p.peakAverageMs = 0.02f;
    p.typeIIIBaselineMs = 0.1f;  // one sample: kept
    p.triggerDurationMs = 7.5f;  // kept
    p.typeIDeadMs = 0.0f;        // the default 0 becomes one sample too
    go(path);
    EXPECT_FLOAT_EQ(p.diffWindowMs, 20.0f);
    EXPECT_FLOAT_EQ(p.peakSearchMs, 0.1f);
    EXPECT_FLOAT_EQ(p.peakAverageMs, 0.1f);
    EXPECT_FLOAT_EQ(p.typeIIIBaselineMs, 0.1f);
    EXPECT_FLOAT_EQ(p.triggerDurationMs, 7.5f);
    EXPECT_FLOAT_EQ(p.typeIDeadMs, 0.1f);

    // A differentiation window of exactly 200 samples is kept.
    p.diffWindowMs = 20.0f;
    go(path);
    EXPECT_FLOAT_EQ(p.diffWindowMs, 20.0f);
}

TEST_F(RunFileTest, CancelDuringDetectionWritesNoResults) {
    host.onDraw = [&] {
        const auto& p = host.shown.back();
        if (p.phase == "Detecting" && p.percent >= 30)
            run.progress.lastButton.store(ControlButton::cancel);
    };
    const RunReport report = go(cell);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.frames, 4);  // the frame that reached 31 % is finished, no later one read
    EXPECT_EQ(run.progress.lastButton.load(), ControlButton::cancel);  // left for the worker
    EXPECT_EQ(files(), std::vector<std::string>{"cell01.abf"});
    EXPECT_EQ(phases(), (std::vector<std::string>{"Autoscaling", "Detecting"}));
}

TEST_F(RunFileTest, SweepReviewAtGoSwitchesEventReviewOff) {
    run.params.showTraces = 'Y';
    run.params.showEvents = 'Y';
    const RunReport report = go(cell);
    EXPECT_EQ(run.params.showEvents, 'N');
    EXPECT_EQ(run.params.showTraces, 'Y');
    // The console never waits for a step, so the run went through.
    EXPECT_EQ(report.frames, 10);
    const auto detecting = test::statusesIn(host, "Detecting");
    ASSERT_GE(detecting.size(), 2u);
    EXPECT_EQ(detecting.front(), "");
    EXPECT_EQ(detecting.back(), "Trace Mode: Frame # 10, Event#7");

    // Event review alone keeps its prefix.
    host.shown.clear();
    run.params.showTraces = 'N';
    run.params.showEvents = 'Y';
    go(cell);
    EXPECT_EQ(test::statusesIn(host, "Detecting").back(), "Episode Mode: Frame # 10, Event#7");
}

TEST_F(RunFileTest, ADataFileWithoutExtensionGetsItsNamesAppended) {
    const std::string bare = dir.file("cell");
    fs::copy_file(cell, bare);
    fs::remove(cell);
    const RunReport report = go(bare);
    EXPECT_EQ(report.events, 7);
    // "cell" + ".PRN", the summary's 'S' over the third-last character, "cell" + "d.sca".
    EXPECT_EQ(files(), (std::vector<std::string>{"CELL.PRN", "CELL_params.mvl", "CSLL.PRN", "cell",
                                                 "celld.sca"}));
}

// Ctrl-C (the batch's `interrupted`) or the Cancel button while the results are written: no
// result of the run is put in place (the recording keeps what it had), and the run counts as
// cancelled.
TEST_F(RunFileTest, CancelOrInterruptWhileWritingPutsNoResultInPlace) {
    struct Case {
        const char* phase;
        bool interrupt;
    };
    const Case cases[] = {
        {"Exporting Ascii File", true},
        {"Exporting Scan File", true},
        {"Exporting Ascii File", false},
        {"Exporting Scan File", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + (c.interrupt ? " interrupted" : " cancelled"));
        for (const std::string& name : files()) {
            if (name != "cell01.abf") fs::remove(dir.path / name);
        }
        run.progress.interrupted.store(false);
        run.progress.lastButton.store(ControlButton::none);
        host.onDraw = [&] {
            if (host.shown.back().phase != c.phase) return;
            if (c.interrupt) run.progress.interrupted.store(true);
            run.progress.lastButton.store(ControlButton::cancel);
        };
        const RunReport report = go(cell);
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.outputFailed);
        EXPECT_EQ(files(), std::vector<std::string>{"cell01.abf"});
    }
    run.progress.interrupted.store(false);
}

TEST_F(RunFileTest, AFileThatCannotBeOpenedGivesZero) {
    ASSERT_TRUE(examineRecording(run.params, cell, host));
    test::writeFileBytes(dir.file("notes.abf"), "not a recording");
    RunReport report;
    EXPECT_EQ(RunFile(run.params, dir.file("notes.abf"), run.context(host), run.detection, &report),
              0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_EQ(host.messages[0].text.rfind("Error opening file\n", 0), 0u);
    EXPECT_EQ(files(), (std::vector<std::string>{"cell01.abf", "notes.abf"}));
}

// A float recording with stretches of infinite and NaN samples (as files converted by other
// software can hold) gives no event of infinite size: the samples read as the last finite one,
// and the file's run says once how many there are and where the first is.
TEST_F(RunFileTest, SamplesThatAreNotFiniteAreReadAsTheLastFiniteOneAndReportedOnce) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> pA(40000, -20.0f);
    for (int i = 10000; i < 10050; ++i) pA[static_cast<size_t>(i)] = -inf;
    pA[20000] = std::numeric_limits<float>::quiet_NaN();
    pA[30000] = inf;
    SyntheticAbf abf = singleChannelRecording(pA, 50.0f);
    abf.format = SampleFormat::float32;
    const std::string path = dir.file("float.abf");
    ASSERT_TRUE(writeSyntheticAbf(path, abf));
    run.params.diffTrigger = -5.0f;
    const RunReport report = go(path);
    EXPECT_EQ(report.events, 0);
    const std::string table = test::readFileBytes(dir.file("FLOAT.PRN"));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.find("inf"), std::string::npos);
    EXPECT_EQ(table.find("nan"), std::string::npos);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "MORVELAN");
    EXPECT_NE(host.messages[0].text.find("52 samples are not finite (NaN or infinite), the first "
                                         "at sample 10000 (0.5 s)"),
              std::string::npos)
        << host.messages[0].text;
}

}  // namespace
}  // namespace mv

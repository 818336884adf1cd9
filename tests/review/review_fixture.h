// A synthetic recording with known events, analysed by the run as a batch does it, for the
// review's tests: the run's event store kept, the result files beside the recording.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "detect/event_table.h"
#include "output/result_names.h"
#include "recording/frame_geometry.h"
#include "detect/event_row.h"
#include "run/run_file.h"
#include "support/example_recordings.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_events.h"

namespace mv::test {

// Two seconds at 20 kHz, 0.5 pA noise: inward events of -30 pA (two pairs that overlap), one of
// -20 pA, and one of -4 pA whose slope stays below the trigger of -4 pA/ms (the detector misses
// it).
inline SyntheticTrace reviewTrace() {
    SyntheticTrace s;
    s.sampleIntervalMs = 0.05;
    s.sampleCount = 40000;
    s.noiseSdPa = 0.5f;
    s.seed = 7;
    const double onsets[] = {40,  130, 210,  216,  330,  450,  520,  640,  700,  708,
                             860, 990, 1100, 1230, 1340, 1480, 1600, 1720, 1850, 1930};
    for (double t : onsets) {
        SyntheticEvent e;
        e.onsetMs = t;
        e.amplitudePa = t == 1100 ? -20.0f : -30.0f;
        s.events.push_back(e);
    }
    return s;
}
inline constexpr double kMissedOnsetMs = 1015.0;
inline constexpr float kMissedAmplitudePa = -4.0f;

inline SyntheticTrace reviewTraceWithMissed() {
    SyntheticTrace s = reviewTrace();
    SyntheticEvent e;
    e.onsetMs = kMissedOnsetMs;
    e.amplitudePa = kMissedAmplitudePa;
    e.riseTauMs = 0.5f;
    e.decayTauMs = 5.0f;
    s.events.push_back(e);
    return s;
}

struct ReviewFixture : ::testing::Test {
    TempDir dir;
    std::string abf = dir.file("cell.abf");
    RunHarness harness;
    EventTable runTable;
    DetectParams runParams;

    void SetUp() override {
        harness.set("Enable Sweep Display=0");
        ASSERT_TRUE(writeExample(abf, reviewTraceWithMissed()));
        runBatch();
    }

    // Analyses the recording as a batch of one; the results go beside it.
    void runBatch(const std::string& setting = "") {
        if (!setting.empty()) harness.set(setting);
        RecordingHost host;
        RunContext ctx = harness.context(host);
        ctx.fileAnalysed = [&](const Recording&, const EventTable& table,
                               const DetectParams& params, const FrameGeometry&, int) {
            runTable = table;
            runParams = params;
        };
        DetectionState fresh;
        DetectParams params = harness.params;
        ASSERT_TRUE(examineRecording(params, abf, host));
        ASSERT_EQ(RunFile(params, abf, ctx, fresh), 1);
        ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
    }

    std::string table() const { return usualResultFile("", abf, ResultKind::eventTable).path; }
    std::string summary() const { return usualResultFile("", abf, ResultKind::summary).path; }
    std::string scan() const { return usualResultFile("", abf, ResultKind::scan).path; }

    // Every file of the folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = readFileBytes(entry.path().string());
        }
        return files;
    }
};

// The text after the first line (the path line names the file as written).
inline std::string afterFirstLine(const std::string& bytes) {
    const auto end = bytes.find('\n');
    return end == std::string::npos ? std::string() : bytes.substr(end + 1);
}

}  // namespace mv::test

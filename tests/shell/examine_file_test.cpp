/*
 * Checks what examineFile leaves in the parameter record and in the limits of the Frames row, once
 * for a readable recording and once for a path with no file. Both tests start from a Table, a
 * record with its parameter rows already built, and change one member first so that the effect can
 * be seen.
 */
#include "shell/examine_file.h"

#include <gtest/gtest.h>

#include "params/dialog_descriptor.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "synth/synthetic_abf.h"

namespace mv {
namespace {

struct Table {
    DetectParams params;
    DialogSpec dialog;
    ParamEntry rows[kParamRows];
    PageLayout pages;
    test::RecordingHost host;
    // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor. Messages from building go to the table's own host, so they don't count in the
    // tests.
    Table() { EXPECT_EQ(buildParamTable(dialog, params, rows, pages, host), 1); }
    const ParamEntry& frames() const { return rows[findParamRow(rows, kParamRows, "Frames")]; }
};

TEST(ExamineFile, FramesRowListAndAutoscaleFollowTheFile) {
    test::RecordingHost host;
    test::TempDir dir;
    const std::string path = dir.file("seven.abf");
    // 7000 samples in frames of 1000 give the 7 frames expected in the list and the row's maximum.
    ASSERT_TRUE(writeSyntheticAbf(
        path, singleChannelRecording(std::vector<float>(7000, 0.0f), 50.0f, 1000)));
    Table t;
    t.params.autoScaleMode = 'S';
    EXPECT_EQ(examineFile(t.params, t.rows, kParamRows, path, host), 1);
    EXPECT_EQ(t.params.fileInfoLoaded, 1);
    EXPECT_EQ(t.params.autoScaleMode, 'T');
    EXPECT_STREQ(t.params.frameList, "1..7");
    EXPECT_EQ(t.frames().minValue, 1.0);
    EXPECT_EQ(t.frames().maxValue, 7.0);
}

TEST(ExamineFile, UnreadableFileStillCountsAsExamined) {
    test::TempDir dir;
    test::RecordingHost host;
    Table t;
    t.params.lastFrame = 12;
    EXPECT_EQ(examineFile(t.params, t.rows, kParamRows, dir.file("absent.abf"), host), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(t.params.fileInfoLoaded, 1);
    EXPECT_EQ(t.params.autoScaleMode, 'T');
    EXPECT_EQ(t.frames().maxValue, 12.0);  // the geometry left from before
}

}  // namespace
}  // namespace mv

// The note after a first run with the default trigger on real recordings: on one whose events go
// inward it says the trigger looks the other way and offers Suggest Trigger; on one whose events
// go outward, as the default trigger looks, it says nothing of the trigger. The results are
// those of the batch alone.
#include <filesystem>

#include "gui_fixture.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

struct HintCase {
    const char* name;
    const char* recording;  // of the real recordings
    const char* hint;       // in the note; empty: no word of the trigger
};

struct BatchHintTest : GuiTest, ::testing::WithParamInterface<HintCase> {
    QString note;
    void SetUp() override {
        GuiTest::SetUp();
        noReview();
        set("Enable Sweep Display=0");
        set("Diff. trigger ([+-]pa/ms)=1");  // a new user's
        program.shell.resultsFolder = dir.file("out");
        window->batchNote = [this](const QString& text, const std::vector<std::string>&,
                                   const std::string&) { note = text; };
    }
};

TEST_P(BatchHintTest, TheNoteSaysWhenTheTriggerLooksTheOtherWay) {
    const std::string data = testDataDir();
    if (data.empty()) GTEST_SKIP() << "the real recordings are not here";
    const std::string path = (fs::path(data) / GetParam().recording).string();
    openFiles({path});
    ASSERT_TRUE(goAndWait(60));
    ASSERT_EQ(lastEnd.done, 1);
    ASSERT_FALSE(note.isEmpty());
    const QString hint = QString::fromUtf8(GetParam().hint);
    if (hint.isEmpty()) {
        EXPECT_FALSE(note.contains(QStringLiteral("trigger"))) << note.toStdString();
    } else {
        EXPECT_TRUE(note.contains(hint)) << note.toStdString();
        // One line of it, after the counts.
        EXPECT_EQ(note.count(QLatin1Char('\n')), 1) << note.toStdString();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

// 171116sh_0020: inward PSCs; +1 pA/ms finds 665 "events", 457 of them Type III. File_axon_1:
// fast outward transients, which +1 pA/ms finds as Type I.
INSTANTIATE_TEST_SUITE_P(
    RealRecordings, BatchHintTest,
    ::testing::Values(
        HintCase{"inward", "171116sh_0020.abf",
                 "The events of 171116sh_0020.abf go inward, the trigger looks for outward ones: "
                 "the trigger may not fit; Suggest Trigger proposes one."},
        HintCase{"outward", "File_axon_1.abf", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv::test

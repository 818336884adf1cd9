// Parameters > Suggest Trigger... and Check Detection... on the selected recording: they run on a
// thread of their own while the control window shows them, the findings come back to the window,
// and Cancel frees the window at once.
#include <QImage>

#include "gui_fixture.h"
#include "platform/progress_state.h"

namespace mv::test {
namespace {

struct QualityTest : GuiTest {
    QString findings;
    bool apply = true;
    QString summary;
    QImage picture;
    int offers = 0;
    void SetUp() override {
        GuiTest::SetUp();
        window->offerSuggestion = [this](QWidget*, const QString& text) {
            ++offers;
            findings = text;
            return apply;
        };
        window->showValidation = [this](QWidget*, const QString& text, const QImage& image) {
            summary = text;
            picture = image;
        };
        const std::string path = dir.file("long.abf");
        ASSERT_TRUE(writeExample(path, longExample(0.5)));
        openFiles({path});
    }
};

TEST_F(QualityTest, SuggestTriggerShowsItsFindingsAndAppliesTheProposal) {
    const float before = program.params.diffTrigger;
    window->run(kCmdSuggest);
    EXPECT_TRUE(window->control().isVisible());
    EXPECT_EQ(window->control().phaseText(), "Suggesting Trigger");
    EXPECT_FALSE(window->action(kCmdGo)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return offers == 1; }, 60000));
    EXPECT_TRUE(findings.contains("Proposal:")) << findings.toStdString();
    EXPECT_TRUE(findings.contains("outward")) << findings.toStdString();
    EXPECT_FALSE(window->control().isVisible());
    EXPECT_TRUE(window->action(kCmdGo)->isEnabled());
    // Applied: the outward events of the recording give a positive trigger, not the old one.
    EXPECT_GT(program.params.diffTrigger, 0.0f);
    EXPECT_NE(program.params.diffTrigger, before);
    // And the method the findings propose, as --save-params saves it.
    const qsizetype at = findings.indexOf("Proposed method:      ");
    ASSERT_GE(at, 0) << findings.toStdString();
    const bool derivative = findings.mid(at + 22, 11) == "derivative ";
    EXPECT_EQ(program.params.detector.method, derivative ? kDetectDerivative : kDetectDeconvolution)
        << findings.toStdString();
}

TEST_F(QualityTest, CancelFreesTheWindowAndDropsTheFindings) {
    window->run(kCmdSuggest);
    ASSERT_TRUE(window->control().isVisible());
    press(ControlButton::cancel);
    EXPECT_FALSE(window->control().isVisible());
    EXPECT_TRUE(window->action(kCmdGo)->isEnabled());
    // Joined on the window thread, the finding dropped there: no offer can follow.
    ASSERT_TRUE(waitFor([&] { return !window->qualityRunning(); }, 60000));
    EXPECT_EQ(offers, 0);
}

TEST_F(QualityTest, CheckDetectionShowsItsPictureAndTable) {
    window->run(kCmdCheck);
    EXPECT_EQ(window->control().phaseText(), "Checking Detection");
    ASSERT_TRUE(waitFor([&] { return !picture.isNull() || !boxes.empty(); }, 120000));
    ASSERT_TRUE(boxes.empty()) << boxes.front().toStdString();
    EXPECT_EQ(picture.size(), QSize(1000, 760));
    EXPECT_FALSE(summary.isEmpty());
}

}  // namespace
}  // namespace mv::test

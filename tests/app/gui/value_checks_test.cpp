// Checks as you type: an edit box is checked when it loses the focus, and an invalid value is
// reported after the focus change, its previous text restored and the box focused again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/gui/dialogs/param_dialog.h"
#include "app/gui/dialogs/param_dialogs.h"
#include "dialog_fixture.h"

namespace mv::test {
namespace {

// The values go into look.currentPage and requestPage as page numbers, so their order must follow
// the order of the dialog's pages. The pages without a case here keep kScaling at 6. A test that
// sets no page starts on kInput.
enum Page { kInput, kDetect, kReject, kInverted, kSweep, kOutput, kScaling };

// One refused entry: page is opened first, label finds the row, typed goes into its box, restored
// is the text that must come back, and report is the second line of the message, after the label.
struct Refused {
    int page;
    const char* label;
    const char* typed;
    const char* restored;
    const char* report;
};

class RefusedValue : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedValue, IsReportedAfterTheFocusChangeAndTheOldTextComesBack) {
    const Refused c = GetParam();
    auto s = std::make_unique<ParamSetup>();
    // With errorBoxes set, a refusal reaches services.messages, where the test can read it; left
    // at its default, the dialog beeps instead, as the next test shows.
    s->descriptor.settings.errorBoxes = 1;
    // The page is chosen before the dialog is built, so the box under test belongs to the page
    // shown and can take the focus.
    s->descriptor.look.currentPage = static_cast<uint8_t>(c.page);
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    const int row = s->row(c.label);
    // The cast gives null when the row's control is not a line edit, and the assertion then ends
    // the test before anything is typed through a null pointer.
    auto* box = qobject_cast<QLineEdit*>(d.valueControl(row));
    ASSERT_NE(box, nullptr);
    // The expected text comes from the case and not from the box, so the starting values of
    // ParamSetup (2048, 15, 2, 5 and 1..120) are part of what is tested.
    const std::string before(c.restored);
    typeInto(box, c.typed);
    // OK only receives the focus here and is not pressed: leaving the box is what sets off the
    // check.
    moveFocus(d.button(kOkId));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].caption, "Parameter Error");
    // Label and report are joined by a line break, for example "Frames", then "must be a valid
    // list of numbers  between 1 and 120!". The double space belongs to the expected text.
    EXPECT_EQ(services.messages[0].text.toStdString(), std::string(c.label) + "\n" + c.report);
    EXPECT_EQ(box->text().toStdString(), before);
    EXPECT_EQ(QApplication::focusWidget(), box);
    // By the time the message is out and the focus is back, no error may be left pending.
    EXPECT_EQ(s->descriptor.look.errorPending, 0);
    d.reject();
}

// The cases sit at the edges of what is accepted: 63 is one below the lower limit of 64, and
// 1..121 ends one past 120. The others fail by form: "2048.0" equals a valid integer but has a
// decimal point, " 5" is in range but starts with a space, "1,5" has a decimal comma and "12a" a
// trailing letter. The last of these gets a report without a range.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedValue,
    ::testing::Values(Refused{kInput, "Frame length (samples)", "63", "2048",
                              "must be an integer between 64 and 30000!"},
                      Refused{kInput, "Frame length (samples)", "2048.0", "2048",
                              "must be an integer between 64 and 30000!"},
                      Refused{kInput, "Cal. pos. (1..25)", " 5", "15",
                              "must be an integer between 0 and 25!"},
                      Refused{kDetect, "Differentiation window (ms)", "1,5", "2",
                              "must be a number between 0.1 and 200!"},
                      Refused{kScaling, "Maximum Current (pA)", "12a", "5", "must be a number!"},
                      Refused{kInput, "Frames", "1..121", "1..120",
                              "must be a valid list of numbers  between 1 and 120!"}));

TEST(ValueChecks, WithoutMessageBoxesAnInvalidValueOnlyBeeps) {
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.look.currentPage = kDetect;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    const int row = s->row("Differentiation window (ms)");
    auto* box = qobject_cast<QLineEdit*>(d.valueControl(row));
    typeInto(box, "1,5");
    // The focus goes to the control of the next row, so the check is seen to run for a move within
    // the page, not just for one to a button.
    moveFocus(d.valueControl(row + 1));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(box->text(), "2");
    // The parameter keeps 2 as well: the refused text is neither stored nor read as far as the
    // comma, which would have given 1.
    EXPECT_FLOAT_EQ(s->params.diffWindowMs, 2.0f);
    d.reject();
}

TEST(ValueChecks, AValidValueShowsInItsStoredFormWhenTheBoxIsLeft) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    auto* frames = qobject_cast<QLineEdit*>(d.valueControl(s->row("Frames")));
    // The lower-case q is accepted and stored as Q, and the box then shows the stored text rather
    // than the typed one.
    typeInto(frames, "1..100q5");
    moveFocus(d.valueControl(s->row("Cal. pos. (1..25)")));
    EXPECT_EQ(frames->text(), "1..100Q5");
    EXPECT_STREQ(s->params.frameList, "1..100Q5");
    auto* length = qobject_cast<QLineEdit*>(d.valueControl(s->row("Frame length (samples)")));
    // 64 is the smallest length allowed, so this pins the lower limit as inclusive, against the
    // refused 63 above.
    typeInto(length, "64");
    moveFocus(frames);
    EXPECT_EQ(length->text(), "64");
    EXPECT_EQ(s->params.frameLength, 64);
    // Both edits so far are valid, so the page change goes through and the trigger level's box can
    // be used.
    d.requestPage(kDetect);
    auto* level =
        qobject_cast<QLineEdit*>(d.valueControl(s->row("% trig. level to mark event start")));
    // The box rounds 3.14159 to 3.142 on losing the focus while the parameter holds the full
    // number, so the rounding is at first in the display alone.
    typeInto(level, "3.14159");
    moveFocus(d.button(kOkId));
    EXPECT_EQ(level->text(), "3.142");
    EXPECT_FLOAT_EQ(s->params.startLevelPct, 3.14159f);  // the value itself until the page is left
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 0);
    d.reject();
}

TEST(ValueChecks, AnInvalidValueRefusesThePageChangeAndTheEnding) {
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.errorBoxes = 1;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    auto* length = qobject_cast<QLineEdit*>(d.valueControl(s->row("Frame length (samples)")));
    typeInto(length, "63");
    // The return value tells of the refusal at once; the report comes later through the event
    // loop, hence processEvents before the messages are counted.
    EXPECT_FALSE(d.requestPage(kDetect));
    EXPECT_EQ(s->descriptor.look.currentPage, kInput);
    QApplication::processEvents();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(length->text(), "2048");

    // One above the upper limit of 30000. This time the refusal comes from pressing Go, and the
    // dialog must stay open.
    typeInto(length, "30001");
    d.pressButton(kGoId);
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    // The count runs on from the refused page change: one message for 63 and one for 30001.
    EXPECT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(s->params.frameLength, 2048);
    d.pressButton(kOkId);  // the old value is back: the dialog ends
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(s->descriptor.look.result, kDialogOk);
}

TEST(ValueChecks, ClickingGoOnAnInvalidValueReportsItAndStaysOpen) {
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.errorBoxes = 1;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    auto* length = qobject_cast<QLineEdit*>(d.valueControl(s->row("Frame length (samples)")));
    typeInto(length, "63");
    QTest::mouseClick(d.button(kGoId), Qt::LeftButton);  // the click takes the focus first
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    // Exactly one message, although the click both takes the focus from the box and presses Go.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(length->text(), "2048");
    EXPECT_EQ(s->params.frameLength, 2048);
    d.reject();
}

TEST(ValueChecks, ClickingCancelOnAnInvalidValueEndsWithoutAReport) {
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.settings.errorBoxes = 1;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    typeInto(d.valueControl(s->row("Frame length (samples)")), "63");
    // This click takes the focus from the box too, yet the refused text must cause neither a
    // message nor a beep, and the parameter stays 2048.
    QTest::mouseClick(d.button(kCancelId), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.beeps, 0);
    EXPECT_EQ(s->params.frameLength, 2048);
    EXPECT_EQ(s->descriptor.look.result, kDialogCancel);
}

// Without message boxes (the default) a refused value is not silent: the box is marked and the
// dialog says what is wrong beside it until a valid value is in it. The frame list left empty by
// a cancelled first Open is such a value: Go refuses it until frames are named.
TEST(ValueChecks, WithoutMessageBoxesTheDialogMarksTheBoxAndSaysWhy) {
    auto s = std::make_unique<ParamSetup>();
    s->params.frameList[0] = 0;  // no file chosen yet
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    showActive(d);
    const int row = s->row("Frames");
    auto* frames = qobject_cast<QLineEdit*>(d.valueControl(row));
    ASSERT_NE(frames, nullptr);
    // Nothing is typed: the empty list is already in the box, and the focus is put there so that
    // the click on Go leaves it.
    frames->setFocus();
    QTest::mouseClick(d.button(kGoId), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(d.markedRow(), row);
    EXPECT_TRUE(frames->property("invalid").toBool());
    ASSERT_TRUE(d.problemLine()->isVisible());
    // The line joins label and report with a space, where the message box uses a line break.
    EXPECT_EQ(d.problemLine()->text(),
              "Frames must be a valid list of numbers  between 1 and 120!");
    // Below the marked box, inside the dialog.
    EXPECT_GE(d.problemLine()->geometry().top(), frames->geometry().bottom());
    EXPECT_TRUE(d.rect().contains(d.problemLine()->geometry()));
    // Pressed again: still refused, still said.
    QTest::mouseClick(d.button(kOkId), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.problemLine()->isVisible());
    // Mended: the mark and the line go, and Go ends the dialog.
    typeInto(frames, "1..5");
    // 1..5 lies within 1..120, so this click can both clear the mark and end the dialog; markedRow
    // is -1 when no row is marked.
    QTest::mouseClick(d.button(kGoId), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(d.markedRow(), -1);
    EXPECT_FALSE(frames->property("invalid").toBool());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(s->descriptor.look.result, kDialogGo);
    EXPECT_STREQ(s->params.frameList, "1..5");
}

}  // namespace
}  // namespace mv::test

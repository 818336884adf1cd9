// The caption-less frame: dragged from anywhere, and the dialog font with its fallback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <memory>

#include "app/gui/dialogs/dialog_font.h"
#include "app/gui/dialogs/param_dialog.h"
#include "dialog_fixture.h"

namespace mv::test {
namespace {

TEST(DialogFrame, DraggingTheBackgroundMovesTheDialog) {
    auto s = std::make_unique<ParamSetup>();
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    showActive(d);
    const QPoint before = d.pos();
    // Below the last row of the page, left of the buttons: the dialog's own background.
    const QPoint start(3, d.height() - 3);
    QTest::mousePress(&d, Qt::LeftButton, {}, start);
    // The move is built by hand so that it carries the global position and the left button as
    // still held; the changed button is NoButton, as Qt expects for a move.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 25)),
                     QPointF(d.mapToGlobal(start + QPoint(40, 25))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the position can be compared without
    // waiting.
    QApplication::sendEvent(&d, &move);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, start + QPoint(40, 25));
    EXPECT_EQ(d.pos(), before + QPoint(40, 25));
    d.reject();
}

TEST(DialogFont, AMissingFaceShowsInTheSystemSansAndTheSettingStays) {
    DialogSpec descriptor;
    std::strcpy(descriptor.fontName, "No Such Face At All");
    descriptor.fontSize = 20;
    const QFont font = dialogFont(descriptor);
    // QFontInfo reports the face that was really matched, whereas the QFont itself would only
    // repeat the requested name.
    EXPECT_NE(QFontInfo(font).family(), "No Such Face At All");
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_STREQ(descriptor.fontName, "No Such Face At All");

    std::strcpy(descriptor.fontName, "dejavu serif");  // case is ignored
    // The face is checked only where it is installed, so the test does not depend on the machine's
    // fonts.
    if (hasFontFamily("DejaVu Serif")) {
        EXPECT_EQ(QFontInfo(dialogFont(descriptor)).family(), "DejaVu Serif");
    }
}

TEST(DialogFont, SizesComeFromTheTextHeight) {
    auto s = std::make_unique<ParamSetup>(20);
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    const int th = d.textHeight();
    EXPECT_EQ(th, QFontMetrics(dialogFont(s->settings)).height());
    EXPECT_EQ(s->descriptor.look.buttonHeight, th);
    // The casts drop the fraction: a text height of 23 gives a width of 82 (from 82.8) and, below,
    // a height of 29 (from 29.9).
    EXPECT_EQ(d.button(kOkId)->width(), static_cast<int>(3.6 * th));
    EXPECT_EQ(d.button(kOkId)->height(), static_cast<int>(1.3 * th));
    // This is a lower bound, so the dialog may be wider than the font size alone asks for. The 366
    // units continue the scale of 238 at size 13.
    EXPECT_GE(d.width(), dialogUnitsToPixelsX(s->descriptor.look.dlgWidth));  // 366 units at 20
    // The title label is looked up by its object name, so renaming that object breaks this check.
    const auto* title = d.findChild<QLabel*>("title51011");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Quillon");
    d.reject();
}

}  // namespace
}  // namespace mv::test

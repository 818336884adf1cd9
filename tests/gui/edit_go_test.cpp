// The Edit command with the generated parameter dialog itself: its Go starts the run of the
// selection, and the dialog comes back when the run has ended.
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <filesystem>

#include "gui_fixture.h"

namespace mv::test {
namespace {

// The button of the modal dialog on screen labelled `text`, or null.
QPushButton* dialogButton(const QString& text) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
}

// The generated parameter dialog itself, its openings counted, with a.abf selected.
struct DialogGoTest : GuiTest {
    void selectWithTheRealDialog() {
        noReview();
        window->editDialog = [this](QWidget* owner, const GuiDialog& descriptor) {
            ++dialogRuns;
            return runEditDialog(owner, descriptor, *window->dialogServices);
        };
        window->show();
        openFiles(recordings({"a.abf"}));
    }
};

TEST_F(DialogGoTest, GoInTheParameterDialogStartsTheRun) {
    selectWithTheRealDialog();
    // The dialog's first opening is answered with Go, its reopening after the run with Cancel.
    int clicked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QPushButton* go = dialogButton(QStringLiteral("&Go")); go && clicked == 0) {
            ++clicked;
            go->click();
        } else if (QPushButton* cancel = dialogButton(QStringLiteral("Cancel"));
                   cancel && clicked == 1 && batches == 1) {
            ++clicked;
            cancel->click();
        }
    });
    answer.start();
    window->post(kCmdEdit);
    ASSERT_TRUE(waitFor([&] { return clicked == 2; }, 30000));
    answer.stop();
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(lastEnd.done, 1);
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_EQ(title(), "MORVELAN - a.abf->Done");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "a.PRN") ||
                std::filesystem::exists(dir.path / "A.PRN"));
    EXPECT_TRUE(window->isVisible());
}

// The dialog comes back application-modal after the run: the note of the batch moves into it, so
// that its Review... can be pressed; that closes the dialog as OK does and opens the review on top.
TEST_F(DialogGoTest, TheBatchNoteCanBeAnsweredWhileTheDialogIsBack) {
    set("Enable Sweep Display=0");
    selectWithTheRealDialog();
    int clicked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QPushButton* go = dialogButton(QStringLiteral("&Go")); go && clicked == 0) {
            ++clicked;
            go->click();
            return;
        }
        QWidget* dialog = QApplication::activeModalWidget();
        if (clicked != 1 || batches != 1 || !dialog) return;
        for (QMessageBox* note : dialog->findChildren<QMessageBox*>()) {
            for (QAbstractButton* b : note->buttons()) {
                if (b->text() == QStringLiteral("&Review...") && note->isVisible()) {
                    ++clicked;
                    b->click();
                    return;
                }
            }
        }
    });
    answer.start();
    window->post(kCmdEdit);
    ASSERT_TRUE(waitFor([&] { return clicked == 2; }, 30000));
    answer.stop();
    const auto reviewShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle().startsWith("MORVELAN - Review - a.abf"))
                return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return reviewShown() != nullptr; }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_TRUE(window->isVisible());
    reviewShown()->close();
}

// Enter while the note stands inside the returning dialog answers the note: it closes, and the
// dialog's default button (Go) is not pressed, so the batch does not run again. Pressed in the
// note, or in the dialog (where a window manager may leave the keys after the note took them).
void enterWhileTheNoteIsUp(DialogGoTest& t, bool inDialog) {
    t.set("Enable Sweep Display=0");
    t.selectWithTheRealDialog();
    // The dialog's exec runs inside the wait: everything is done from the timer, and the wait
    // ends when the dialog has been cancelled at last.
    int step = 0;
    QPointer<QMessageBox> note;
    bool runningAfterEnter = true;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QPushButton* go = dialogButton(QStringLiteral("&Go")); go && step == 0) {
            ++step;
            go->click();
            return;
        }
        QWidget* dialog = QApplication::activeModalWidget();
        if (step == 1 && t.batches == 1 && dialog) {
            for (QMessageBox* box : dialog->findChildren<QMessageBox*>()) {
                QWidget* focus = QApplication::focusWidget();
                if (box->isVisible() && focus && box->isAncestorOf(focus)) {
                    note = box;
                    ++step;
                    QWidget* target = focus;
                    if (inDialog) {
                        const auto edits = dialog->findChildren<QLineEdit*>();
                        for (QLineEdit* edit : edits) {
                            if (!box->isAncestorOf(edit) && edit->isVisible()) target = edit;
                        }
                    }
                    QTest::keyClick(target, Qt::Key_Return);
                    return;
                }
            }
        } else if (step == 2 && (note.isNull() || !note->isVisible())) {
            runningAfterEnter = t.window->batchRunning();
            if (QPushButton* cancel = dialogButton(QStringLiteral("Cancel"))) {
                ++step;
                cancel->click();
            }
        }
    });
    answer.start();
    t.window->post(kCmdEdit);
    ASSERT_TRUE(t.waitFor([&] { return step == 3; }, 30000));
    answer.stop();
    EXPECT_FALSE(runningAfterEnter);
    EXPECT_EQ(t.batches, 1);
    EXPECT_EQ(t.dialogRuns, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogGoTest, EnterOnTheBatchNoteClosesItWithoutRunningAgain) {
    enterWhileTheNoteIsUp(*this, false);
}

TEST_F(DialogGoTest, EnterInTheDialogUnderTheNoteClosesTheNoteWithoutRunningAgain) {
    enterWhileTheNoteIsUp(*this, true);
}

}  // namespace
}  // namespace mv::test

// The review window as a user drives it: after a batch the note offers the review; keys decide,
// browse, undo and redo; Ctrl+click adds; Ctrl+S saves; closing asks about unsaved changes;
// results that do not belong to the recording give one box and change nothing.
#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <filesystem>

#include "app/gui/review_window.h"
#include "gui_fixture.h"
#include "review/decisions_file.h"
#include "support/temp_dir.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

struct ReviewWindowTest : GuiTest {
    QString note;
    std::vector<std::string> analysed;
    QPointer<ReviewWindow> review;

    // A batch of one example recording from the window, then its review from the note.
    void analyseAndReview() {
        noReview();
        set("Enable Sweep Display=0");
        window->batchNote = [this](const QString& text, const std::vector<std::string>& files,
                                   const std::string&) {
            note = text;
            analysed = files;
        };
        window->show();
        openFiles(recordings({"cell.abf"}));
        ASSERT_TRUE(goAndWait());
        ASSERT_EQ(analysed.size(), 1u);
        review = window->openReview(analysed.front(), "");
        ASSERT_TRUE(review);
        review->clock = [] { return std::string("2026-12-15T12:00:00Z"); };
        review->activateWindow();
        ASSERT_TRUE(waitFor([&] { return review->isActiveWindow(); }, 5000));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(review.data(), static_cast<Qt::Key>(k), mods);
    }
    // The Status cell the table shows for event `event` (in time order).
    QString statusOfRow(int event) {
        auto* sorted = static_cast<QSortFilterProxyModel*>(review->table().model());
        return sorted->mapFromSource(sorted->sourceModel()->index(event, 1)).data().toString();
    }
};

TEST_F(ReviewWindowTest, TheNoteAfterABatchSaysWhatWasDoneAndOffersTheReview) {
    analyseAndReview();
    EXPECT_EQ(note, "1 recording(s) analysed, 0 failed, 7 event(s); results beside each recording");
    EXPECT_EQ(review->windowTitle(), "MORVELAN - Review - cell.abf[*]");
    EXPECT_EQ(review->statusText(), "7 events kept, 0 rejected, 0 added; saved");
    EXPECT_EQ(review->table().model()->rowCount(), 7);
    review->close();
}

TEST_F(ReviewWindowTest, KeysDecideBrowseUndoAndRedo) {
    analyseAndReview();
    EXPECT_EQ(review->current(), 0);
    key(Qt::Key_N);
    key(Qt::Key_N);
    EXPECT_EQ(review->current(), 2);
    key(Qt::Key_R);
    EXPECT_EQ(statusOfRow(2), "rejected");
    EXPECT_EQ(review->statusText(), "6 events kept, 1 rejected, 0 added; unsaved changes");
    key(Qt::Key_P);
    EXPECT_EQ(review->current(), 1);
    key(Qt::Key_Delete);
    key(Qt::Key_Space);  // toggled back: accepted
    EXPECT_EQ(statusOfRow(1), "accepted");
    key(Qt::Key_A, Qt::NoModifier);  // already accepted: nothing
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(statusOfRow(1), "rejected");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(statusOfRow(1), "detected");
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(statusOfRow(1), "accepted");
    EXPECT_EQ(review->statusText(), "6 events kept, 1 rejected, 0 added; unsaved changes");
    // U: the next event nobody decided on.
    key(Qt::Key_U);
    EXPECT_EQ(review->current(), 3);
    // The table's selection moves the views.
    review->table().selectRow(5);
    EXPECT_EQ(review->current(), 5);
    EXPECT_EQ(review->detail().first() <= review->session().model.at(5).row.timeMs / 0.05, true);
    review->askToSave = [](QWidget*) { return int(QMessageBox::Discard); };
    review->close();
}

TEST_F(ReviewWindowTest, CtrlClickAddsSaveWritesAndClosingAsks) {
    analyseAndReview();
    // An empty stretch between the third and fourth event (150 ms, 320 ms) in the detail view.
    DetailView& detail = review->detail();
    detail.setRange(200.0 / 0.05, 100.0 / 0.05);
    QTest::mouseClick(
        &detail, Qt::LeftButton, Qt::ControlModifier,
        QPoint(static_cast<int>(detail.xOfSample(250.0 / 0.05)), detail.height() / 2));
    EXPECT_EQ(review->session().model.addedCount(), 1);
    EXPECT_EQ(review->session().model.at(review->current()).status, EventStatus::added);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(review->statusText(), "8 events kept, 0 rejected, 1 added; saved");
    const std::string decisions = review->session().paths.decisions;
    EXPECT_TRUE(fs::exists(decisions));
    EXPECT_TRUE(fs::exists(review->session().paths.detectedTable));
    // Unsaved changes: Cancel keeps the window, Discard closes it.
    key(Qt::Key_R);
    int asked = 0;
    review->askToSave = [&](QWidget*) {
        ++asked;
        return int(asked == 1 ? QMessageBox::Cancel : QMessageBox::Discard);
    };
    review->close();
    EXPECT_TRUE(review && review->isVisible());
    review->close();
    EXPECT_TRUE(waitFor([&] { return review.isNull(); }, 5000));
    EXPECT_EQ(asked, 2);
}

TEST_F(ReviewWindowTest, ResultsOfAnotherRecordingGiveOneBoxAndChangeNothing) {
    analyseAndReview();
    review->close();
    // The recording is replaced by a longer one: its results no longer belong to it.
    SyntheticTrace longer = gapFreeExample();
    longer.sampleCount *= 2;
    ASSERT_TRUE(writeExample(dir.file("cell.abf"), longer));
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.is_regular_file()) before[e.path().string()] = readFileBytes(e.path().string());
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = static_cast<QMessageBox*>(box)->text();
            box->close();
        }
    });
    EXPECT_FALSE(window->openReview(dir.file("cell.abf"), ""));
    EXPECT_TRUE(shown.contains("CELL.PRN: these results belong to another recording"))
        << shown.toStdString();
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.is_regular_file()) after[e.path().string()] = readFileBytes(e.path().string());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace mv::test

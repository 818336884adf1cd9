// The review window as a user drives it: after a batch the note offers the review; keys decide,
// browse, undo and redo; Ctrl+click adds; Ctrl+S saves; closing asks about unsaved changes;
// results that do not belong to the recording give one box and change nothing. The Plots tab
// follows the decisions, a click on a scatter dot selects its event, Export Plots writes the
// sheet.
#include <QAbstractItemModel>
#include <QLineF>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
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
    // The Plots tab shown and its figures computed.
    const SummaryData& shownPlots() {
        review->tabs().setCurrentWidget(&review->plots());
        EXPECT_TRUE(waitFor([&] { return !review->plots().stale(); }, 10000));
        return review->plots().shownData();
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

// The detection an addition or a save needs runs from the moment the window opens: by the first
// Ctrl+click it has been taken over without anything pressed, and the addition runs none.
TEST_F(ReviewWindowTest, TheDetectionPassRunsFromTheMomentTheWindowOpens) {
    analyseAndReview();
    const DetectionReplay& replay = *review->session().replay;
    ASSERT_TRUE(waitFor([&] { return replay.passDone(); }, 20000));
    auto* bar = review->statusBar()->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(bar->isVisible());
    DetailView& detail = review->detail();
    detail.setRange(200.0 / 0.05, 100.0 / 0.05);
    QTest::mouseClick(
        &detail, Qt::LeftButton, Qt::ControlModifier,
        QPoint(static_cast<int>(detail.xOfSample(250.0 / 0.05)), detail.height() / 2));
    EXPECT_EQ(review->session().model.addedCount(), 1);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(review->statusText(), "8 events kept, 0 rejected, 1 added; saved");
    review->close();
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

TEST_F(ReviewWindowTest, PlotsFollowTheDecisions) {
    analyseAndReview();
    EXPECT_EQ(shownPlots().events, 7);
    EXPECT_EQ(shownPlots().amplitudeHistogram.total(), 7);
    key(Qt::Key_N);
    key(Qt::Key_R);  // rejected: no longer in the plots
    EXPECT_TRUE(review->plots().stale());
    EXPECT_TRUE(waitFor([&] { return !review->plots().stale(); }, 10000));
    EXPECT_EQ(review->plots().shownData().events, 6);
    EXPECT_EQ(review->plots().shownData().amplitudeHistogram.total(), 6);
    EXPECT_EQ(review->plots().shownData().intervals.size(), 5u);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !review->plots().stale(); }, 10000));
    EXPECT_EQ(review->plots().shownData().events, 7);
    // The bin length of the frequency over time is the user's.
    review->plots().binBox().setValue(2.5);
    EXPECT_TRUE(waitFor([&] { return !review->plots().stale(); }, 10000));
    EXPECT_DOUBLE_EQ(review->plots().shownData().frequency.binS, 2.5);
    review->askToSave = [](QWidget*) { return int(QMessageBox::Discard); };
    review->close();
}

TEST_F(ReviewWindowTest, AClickOnAScatterDotSelectsItsEvent) {
    analyseAndReview();
    const SummaryData& d = shownPlots();
    const ScatterPlace& place = review->plots().scatter();
    ASSERT_GE(d.scatterEvent.size(), 3u);
    // The dot farthest from every other one (and not the event selected now).
    const auto at = [&](size_t i) {
        return QPointF(place.x(d.scatterAmplitude[i]), place.y(d.scatterRise[i]));
    };
    size_t best = 0;
    double bestGap = -1.0;
    for (size_t i = 0; i < d.scatterEvent.size(); ++i) {
        if (d.scatterEvent[i] == review->current()) continue;
        double gap = 1e9;
        for (size_t j = 0; j < d.scatterEvent.size(); ++j) {
            if (j != i) gap = std::min(gap, QLineF(at(i), at(j)).length());
        }
        if (gap > bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    ASSERT_GT(bestGap, 8.0);
    // Nothing rejected: the figures' events are the model's.
    const int event = d.scatterEvent[best];
    QTest::mouseClick(&review->plots().sheetView(), Qt::LeftButton, Qt::NoModifier,
                      at(best).toPoint());
    EXPECT_EQ(review->current(), event);
    EXPECT_EQ(review->session().model.at(event).row.riseTimeMs, d.scatterRise[best]);
    auto* sorted = static_cast<QSortFilterProxyModel*>(review->table().model());
    EXPECT_EQ(sorted->mapToSource(review->table().currentIndex()).row(), event);
    // A click away from every dot selects nothing else.
    QTest::mouseClick(&review->plots().sheetView(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(review->current(), event);
    review->close();
}

TEST_F(ReviewWindowTest, ExportPlotsWritesPngAndSvgOrSaysWhyNot) {
    analyseAndReview();
    key(Qt::Key_R);  // the plots of the kept events, without a visit to the tab
    std::string chosen;
    review->choosePlotsFile = [&](QWidget*) { return chosen; };
    QString problem;
    review->showProblem = [&](QWidget*, const QString& text) { problem = text; };
    QAction* exportPlots = review->action(ReviewWindow::Command::exportPlots);
    chosen = dir.file("sheet.png");
    exportPlots->trigger();
    EXPECT_EQ(pngSize(chosen), std::make_pair(uint32_t{1200}, uint32_t{900}));
    chosen = dir.file("sheet.svg");
    exportPlots->trigger();
    const std::string svg = readFileBytes(chosen);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("cell.abf: 6 events"), std::string::npos);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // A folder that does not exist: one box naming the file, nothing written.
    chosen = dir.file("missing/sheet.png");
    exportPlots->trigger();
    EXPECT_TRUE(problem.startsWith(QString::fromStdString(chosen) + ": ")) << problem.toStdString();
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    // The recording and its event table are never replaced by the plots.
    for (const std::string& target :
         {review->session().paths.recording, review->session().paths.eventTable}) {
        const std::string before = readFileBytes(target);
        problem.clear();
        chosen = target;
        exportPlots->trigger();
        EXPECT_TRUE(problem.contains("it is")) << problem.toStdString();
        EXPECT_EQ(readFileBytes(target), before);
    }
    review->askToSave = [](QWidget*) { return int(QMessageBox::Discard); };
    review->close();
}

}  // namespace
}  // namespace mv::test

// What the control window and the live display show during a run, and what a Cancel while the
// results are written leaves: the step buttons labelled from the modes in effect, a frame
// waiting for review drawn again at the window's new size, and a recording's result files all
// new or all as before.
#include <QImage>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>

#include "gui_fixture.h"
#include "platform/progress_state.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

QString label(MainWindow& w, ControlButton button) {
    return w.control().button(button)->text();
}

TEST_F(GuiTest, StepButtonsSayWhatPressingThemDoes) {
    set("Individual traces =1");
    openFiles(recordings({"a.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    // Sweep review is on: its button switches it off.
    EXPECT_TRUE(
        waitFor([&] { return label(*window, ControlButton::sweeps) == "&Swps off"; }, 2000));
    EXPECT_EQ(label(*window, ControlButton::events), "&Epis on");
    press(ControlButton::events);
    ASSERT_TRUE(
        waitFor([&] { return label(*window, ControlButton::events) == "&Epis off"; }, 5000));
    EXPECT_EQ(label(*window, ControlButton::sweeps), "&Swps on");
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
    // The next run keeps the event review: its buttons say so from the start.
    window->run(kCmdGo);
    ASSERT_TRUE(
        waitFor([&] { return window->control().button(ControlButton::events)->isVisible(); }));
    EXPECT_TRUE(
        waitFor([&] { return label(*window, ControlButton::events) == "&Epis off"; }, 5000));
    EXPECT_EQ(label(*window, ControlButton::sweeps), "&Swps on");
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 2; }));
}

// Pixels that are neither white nor the background colour: what was drawn.
int drawnPixels(const QImage& image) {
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2) {
        for (int x = 0; x < rgb.width(); x += 2) n += rgb.pixel(x, y) != rgb.pixel(0, 0);
    }
    return n;
}

TEST_F(GuiTest, AFrameWaitingForReviewIsDrawnAgainAtTheNewSize) {
    set("Individual traces =1");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openFiles(recordings({"a.abf"}));
    window->run(kCmdGo);
    ASSERT_TRUE(waitFor([&] { return status().contains("Frame #  1"); }));
    const QImage before = window->view().shownImage();
    ASSERT_EQ(before.size(), window->view().size());
    window->resize(window->width() + 300, window->height() + 200);
    ASSERT_TRUE(
        waitFor([&] { return window->view().shownImage().size() == window->view().size(); }, 3000));
    const QImage after = window->view().shownImage();
    // The same frame, spread over the larger area: about as much drawn, not a blank margin.
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(drawnPixels(after), drawnPixels(before) * 9 / 10);
    EXPECT_TRUE(status().contains("Frame #  1"));  // still waiting
    press(ControlButton::cancel);
    ASSERT_TRUE(waitFor([&] { return batches == 1; }));
}

std::map<std::string, std::string> resultFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !name.ends_with(".abf")) {
            files[name] = readFileBytes(e.path().string());
        }
    }
    return files;
}

// Calls `atDone` when the window's title says "->Done".
struct DoneWatch : QObject {
    DoneWatch(std::function<void()> f, QObject* parent) : QObject(parent), atDone(std::move(f)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange &&
            static_cast<QWidget*>(watched)->windowTitle().endsWith("->Done")) {
            atDone();
        }
        return false;
    }
    std::function<void()> atDone;
};

// A Cancel at any step of the writing leaves the previous run's results exactly as they were,
// and no "->Done"; a run that is not cancelled replaces all of them, and says "->Done" only once
// they are in place.
TEST_F(GuiTest, CancelWhileWritingLeavesThePreviousResults) {
    noReview();
    set("Enable Sweep Display=0");
    set("Export Scan=1");
    openFiles(recordings({"cell.abf"}));
    ASSERT_TRUE(goAndWait());
    const auto previous = resultFiles(dir.path);
    ASSERT_GE(previous.size(), 3u);  // event table, summary statistics, scan file

    // The same recording with a lower trigger finds other events: the new results differ.
    set("Diff. trigger ([+-]pa/ms)=-2");
    std::atomic<int> exportSteps{0};
    std::atomic<int> cancelAt{-1};
    std::atomic<int> scanFrom{0};  // the first step of the scan file
    window->host().progressDrawn = [&](const ProgressState& p) {
        if (p.phaseText.rfind("Exporting", 0) != 0) return;
        const int step = ++exportSteps;
        if (p.phaseText == "Exporting Scan File" && scanFrom.load() == 0) scanFrom = step;
        if (step == cancelAt.load()) window->control().pressed(ControlButton::cancel);
    };
    ASSERT_TRUE(goAndWait());  // counts the steps of the writing
    const int steps = exportSteps.load();
    ASSERT_GE(steps, 2);
    const auto fresh = resultFiles(dir.path);
    ASSERT_NE(fresh, previous);

    // Back to the first results, then a cancel at each step of a second writing.
    set(kInwardTrigger);
    ASSERT_TRUE(goAndWait());
    ASSERT_EQ(resultFiles(dir.path), previous);
    set("Diff. trigger ([+-]pa/ms)=-2");
    // The first and last steps of each file, and some between.
    const int scan = scanFrom.load();
    ASSERT_GT(scan, 1);
    std::set<int> cancelSteps{1, 2, scan / 2, scan - 1, scan, scan + 1, (scan + steps) / 2, steps};
    for (int k : cancelSteps) {
        exportSteps = 0;
        cancelAt = k;
        titles.clear();
        ASSERT_TRUE(goAndWait()) << k;
        EXPECT_EQ(lastEnd.cancelled, 1) << k;
        EXPECT_EQ(lastEnd.done, 0) << k;
        EXPECT_EQ(resultFiles(dir.path), previous) << "cancelled at step " << k;
        for (const QString& t : titles) EXPECT_FALSE(t.endsWith("->Done")) << k;
    }
    // Not cancelled: every file new, and in place by the time the title says so.
    cancelAt = -1;
    bool inPlaceAtDone = false;
    window->installEventFilter(
        new DoneWatch([&] { inPlaceAtDone = resultFiles(dir.path) == fresh; }, window.get()));
    ASSERT_TRUE(goAndWait());
    EXPECT_EQ(lastEnd.done, 1);
    EXPECT_TRUE(inPlaceAtDone);
    EXPECT_EQ(resultFiles(dir.path), fresh);
}

}  // namespace
}  // namespace mv::test

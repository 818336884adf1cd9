// The control window alone: the bar at 0 and 100 %, the buttons while stepping and not, Enter
// and Escape.
#include <QImage>
#include <QPushButton>

#include "app/gui/control_window.h"
#include "gui_fixture.h"

namespace mv::test {
namespace {

const QColor kBlue(0, 0, 255), kWhite(255, 255, 255);

struct BarCase {
    int percent;
    QColor left;  // the fill at the bar's two ends
    QColor right;
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.percent;
}

class BarTest : public ::testing::TestWithParam<BarCase> {};

// The fill is blue left of the split and white right of it; the text is drawn in the other
// colour, so it shows as pixels that differ from the fill at their place.
TEST_P(BarTest, FillAndText) {
    const BarCase c = GetParam();
    ProgressBar bar;
    bar.resize(200, 24);
    bar.setPercent(c.percent);
    const QImage image = bar.grab().toImage();
    const QRect inside = bar.contentsRect();
    EXPECT_EQ(image.pixelColor(inside.left() + 1, inside.top() + 1), c.left);
    EXPECT_EQ(image.pixelColor(inside.right() - 1, inside.bottom() - 1), c.right);
    const int split = inside.left() + c.percent * inside.width() / 100;
    int text = 0, left = inside.right(), right = inside.left();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y) == (x < split ? kBlue : kWhite)) continue;
            ++text;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_GT(text, 20);
    EXPECT_LT(text, inside.width() * inside.height() / 4);
    // Centred: about as far from either end.
    EXPECT_NEAR(left - inside.left(), inside.right() - right, 12);
}

INSTANTIATE_TEST_SUITE_P(Percent, BarTest,
                         ::testing::Values(BarCase{0, kWhite, kWhite}, BarCase{100, kBlue, kBlue},
                                           BarCase{50, kBlue, kWhite}),
                         [](const ::testing::TestParamInfo<BarCase>& info) {
                             return "percent" + std::to_string(info.param.percent);
                         });

TEST(PercentText, HasTheTrailingBlank) {
    EXPECT_EQ(percentText(42), "42 % ");
}

struct ControlTest : ::testing::Test {
    ControlWindow window{nullptr};
    std::vector<ControlButton> pressed;
    void SetUp() override {
        window.pressed = [this](ControlButton b) { pressed.push_back(b); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

const ControlButton kSteps[] = {ControlButton::proceed, ControlButton::sweeps,
                                ControlButton::events, ControlButton::display};

TEST_F(ControlTest, OnlyCancelWhileNotStepping) {
    window.layoutButtons(false);
    for (ControlButton b : kSteps) EXPECT_FALSE(window.button(b)->isVisible());
    EXPECT_TRUE(window.button(ControlButton::cancel)->isVisible());
    EXPECT_TRUE(window.button(ControlButton::cancel)->hasFocus());
}

TEST_F(ControlTest, FiveButtonsShareTheWidthWhileStepping) {
    window.layoutButtons(true);
    int right = 0;
    std::vector<ControlButton> all(std::begin(kSteps), std::end(kSteps));
    all.push_back(ControlButton::cancel);
    for (ControlButton b : all) {
        QPushButton* button = window.button(b);
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(button->x(), right);  // in order, not overlapping
        right = button->x() + button->width();
    }
    EXPECT_LE(right, window.width());
    EXPECT_TRUE(window.button(ControlButton::proceed)->hasFocus());
    EXPECT_EQ(window.button(ControlButton::sweeps)->text(), "&Swps on");
}

TEST_F(ControlTest, EnterContinuesEscapeIsIgnored) {
    window.layoutButtons(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(window.button(ControlButton::proceed), Qt::Key_Return);
    EXPECT_EQ(pressed, std::vector<ControlButton>{ControlButton::proceed});
}

TEST_F(ControlTest, MnemonicPressesItsButton) {
    window.layoutButtons(true);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.button(ControlButton::proceed), Qt::Key_D, Qt::AltModifier);
    // A mnemonic animates the click, which lands a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.empty(); }, 2000));
    EXPECT_EQ(pressed, std::vector<ControlButton>{ControlButton::display});
}

// Each review button says what pressing it does in the mode in effect.
TEST_F(ControlTest, ReviewButtonsAreLabelledFromTheModeAndFocusGoesToOk) {
    struct {
        ReviewMode mode;
        const char* sweeps;
        const char* events;
    } cases[] = {{ReviewMode::off, "&Swps on", "&Epis on"},
                 {ReviewMode::bySweep, "&Swps off", "&Epis on"},
                 {ReviewMode::byEvent, "&Swps on", "&Epis off"}};
    window.layoutButtons(true);
    for (const auto& c : cases) {
        window.button(ControlButton::cancel)->setFocus();
        window.showReviewMode(c.mode);
        EXPECT_EQ(window.button(ControlButton::sweeps)->text(), c.sweeps);
        EXPECT_EQ(window.button(ControlButton::events)->text(), c.events);
        EXPECT_TRUE(window.button(ControlButton::proceed)->hasFocus());
    }
}

}  // namespace
}  // namespace mv::test

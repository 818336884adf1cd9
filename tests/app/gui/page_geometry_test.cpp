// Where the rows, choice options and buttons go, from the text height and the page width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <memory>

#include "app/gui/dialogs/page_geometry.h"
#include "app/gui/dialogs/param_dialog.h"
#include "dialog_fixture.h"

namespace mv::test {
namespace {

// Checks page and button geometry as plain numbers, for the most part without opening a dialog.
// layoutPage and layoutButtons take the page width, the text height and, for a page, a function
// that measures text, so eightEach gives pixel positions that do not depend on the fonts
// installed. The expected values are cut to int at each stage, so a change in the order of
// rounding shows up as a pixel off. The last two tests open a ParamDialog to see the outcome reach
// a message and real controls.
constexpr int kScaling = 6;

// Every character 8 pixels wide.
int eightEach(const std::string& text) {
    return 8 * static_cast<int>(text.size());
}

TEST(PageGeometry, ChoiceOptionsShareOneLineWhenTheyFit) {
    auto s = std::make_unique<ParamSetup>();
    const int th = 15;
    const PageGeometry g = layoutPage(s->descriptor, kScaling, 600, th, 50, eightEach);
    ASSERT_EQ(g.rows.size(), 5u);
    const RowGeometry& choice = g.rows[0];
    ASSERT_EQ(choice.options.size(), 5u);
    EXPECT_EQ(choice.optionNames[0], "All");
    EXPECT_EQ(choice.optionNames[4], "Same");
    for (const Box& b : choice.options) EXPECT_EQ(b.y, choice.options[0].y);
    // Each option is its text plus the pad wide, one gap apart.
    EXPECT_EQ(choice.options[0].w, 3 * 8 + s->descriptor.look.optionPad);
    EXPECT_EQ(choice.options[1].x, choice.options[0].x + choice.options[0].w + 1);
    // 5 % of the width: 600 gives 30, where the group box starts. The first option stands one
    // indent further in.
    const int xv = static_cast<int>(600 * 0.01 * 5);
    EXPECT_EQ(choice.groupBox.x, xv);
    EXPECT_EQ(choice.options[0].x, xv + s->descriptor.look.optionIndent);
}

TEST(PageGeometry, ChoiceOptionsWrapAndTheGroupGrowsByALineStep) {
    auto s = std::make_unique<ParamSetup>();
    const int th = 15;
    const int ls = static_cast<int>(1.2 * th);
    const PageGeometry wide = layoutPage(s->descriptor, kScaling, 600, th, 50, eightEach);
    // 30 % of 200 pixels for the value and label columns: 180 pixels hold three options a line.
    const PageGeometry narrow = layoutPage(s->descriptor, kScaling, 200, th, 50, eightEach);
    const RowGeometry& c = narrow.rows[0];
    ASSERT_EQ(c.options.size(), 5u);
    EXPECT_GT(c.options[4].y, c.options[0].y);
    // The division rounds down, and the next check proves the offset is a whole number of line
    // steps. With a step of 18, an offset of 36 means three lines; 40 would give the same count
    // and fail there.
    const int lines = (c.options[4].y - c.options[0].y) / ls + 1;
    EXPECT_EQ(c.options[4].y - c.options[0].y, (lines - 1) * ls);
    EXPECT_EQ(c.groupBox.h, wide.rows[0].groupBox.h + (lines - 1) * ls);
    // The rows below the choice move down with it, so the page bottom grows by as much as the
    // group box.
    EXPECT_EQ(narrow.bottom, wide.bottom + (lines - 1) * ls);
    for (const Box& b : c.options) EXPECT_LE(b.x + b.w, c.groupBox.x + c.groupBox.w + 10);
}

TEST(PageGeometry, RowsFollowOnePitchApart) {
    auto s = std::make_unique<ParamSetup>();
    const int th = 16;
    const PageGeometry g = layoutPage(s->descriptor, 0, 400, th, 40, eightEach);
    ASSERT_EQ(g.rows.size(), 10u);
    // Cut to int twice: 16 gives a control height of 20 (from 20.8) and a pitch of 26. Row 0 then
    // starts at 9 + 40 = 49, row 9 at 283, and the page bottom is 309.
    const int ch = static_cast<int>(1.3 * th);
    const int p = static_cast<int>(1.3 * ch);
    EXPECT_EQ(g.rows[0].value.y, static_cast<int>(0.6 * th) + 40);
    EXPECT_EQ(g.rows[0].value.h, ch);
    EXPECT_EQ(g.rows[0].label.y, g.rows[0].value.y + th / 4);
    EXPECT_EQ(g.rows[0].value.w, 100);        // 25 %
    EXPECT_EQ(g.rows[0].label.x, 124);        // 31 %
    EXPECT_EQ(g.rows[1].value.w, 100 + 256);  // a check box spans both columns
    EXPECT_EQ(g.rows[9].value.y, g.rows[0].value.y + 9 * p);
    EXPECT_EQ(g.bottom, g.rows[0].value.y + 10 * p);
    EXPECT_FALSE(g.tooMany);
}

// One case: the mode letter, whether Go and Open are wanted, and the ids expected from left to
// right.
struct Bar {
    char mode;
    int go, open;
    std::vector<int> ids;
};

class ButtonBarLayout : public ::testing::TestWithParam<Bar> {};

TEST_P(ButtonBarLayout, SharesTheWidthInItsOrder) {
    const Bar c = GetParam();
    DialogSpec settings;
    DialogLook look;
    // The descriptor is const, yet its settings and look can be assigned to: it refers to the two
    // locals, which have to outlive it.
    const GuiDialog descriptor{settings, look};
    descriptor.settings.mainWindowMode = c.mode;
    descriptor.look.goButton = c.go;
    descriptor.look.openButton = c.open;
    const ButtonBar bar = layoutButtons(descriptor, 400, 15, 300);
    ASSERT_EQ(bar.buttons.size(), c.ids.size());
    const int n = static_cast<int>(c.ids.size());
    const int w = 54;  // 3.6 text heights
    // The space left over is split into one more gap than there are buttons. Four buttons give
    // (400 - 216) / 5 = 36 and start at 36, 126, 216 and 306; three give gaps of 59, two give gaps
    // of 97.
    const int gap = (400 - n * w) / (n + 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(bar.buttons[i].id, c.ids[i]);
        EXPECT_EQ(bar.buttons[i].box.x, gap + i * (gap + w));
        EXPECT_EQ(bar.buttons[i].box.y, 307);
        EXPECT_EQ(bar.buttons[i].box.w, w);
        EXPECT_EQ(bar.buttons[i].box.h, 19);
    }
    EXPECT_EQ(bar.minimize, c.mode != 'O');
}

INSTANTIATE_TEST_SUITE_P(Modes, ButtonBarLayout,
                         ::testing::Values(Bar{'O', 1, 1, {kGoId, kOpenId, kOkId, kCancelId}},
                                           Bar{'H', 1, 1, {kGoId, kOpenId, kOkId, kCancelId}},
                                           Bar{'N', 1, 1, {kGoId, kOpenId, kExitId}},
                                           Bar{'O', 0, 0, {kOkId, kCancelId}}));

TEST(ButtonBarLayout, ButtonsTooWideShrinkToNinetyPercentOfTheirShare) {
    DialogSpec settings;
    DialogLook look;
    const GuiDialog descriptor{settings, look};
    descriptor.look.goButton = 1;
    descriptor.look.openButton = 1;
    const ButtonBar bar = layoutButtons(descriptor, 300, 40, 100);  // 4 x 144 > 300
    // 67 pixels (67.5 cut), which leaves 32 for five gaps of 6. The fourth button starts at 225
    // and ends at 292, inside the 300.
    EXPECT_EQ(bar.buttonWidth, static_cast<int>(300 * 0.9 / 4));
    const int gap = (300 - 4 * bar.buttonWidth) / 5;
    EXPECT_EQ(bar.buttons[3].box.x, gap + 3 * (gap + bar.buttonWidth));
}

TEST(PageGeometry, TooManyChoiceRowsAreReportedAndLeftOut) {
    ParamEntry rows[12];
    char letters[12] = {};
    for (int i = 0; i < 12; ++i) {
        rows[i].value = &letters[i];
        rows[i].choices = "AB";
        rows[i].typeFlags = PT_CHOICE;
        rows[i].label = "Group:A,B";
    }
    PageLayout pages;
    // Element 0 is the number of pages; the row count of the first page follows in element 1.
    pages.pageSizes[0] = 1;
    pages.pageSizes[1] = 12;
    DialogSpec settings;
    DialogLook look;
    const GuiDialog descriptor{settings, look};
    descriptor.settings.table = rows;
    descriptor.settings.pages = &pages;
    const PageGeometry g = layoutPage(descriptor, 0, 400, 15, 30, eightEach);
    EXPECT_TRUE(g.tooMany);
    // layoutPage stops at the limit and still returns a page, so a caller has to look at tooMany
    // to learn that rows are missing.
    EXPECT_EQ(g.rows.size(), static_cast<std::size_t>(kMaxChoiceRows));

    RecordingServices services;
    ParamDialog d(nullptr, descriptor, services);
    // The report comes out of the constructor, before the dialog is shown.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].caption, "Exiting on error");
    EXPECT_EQ(services.messages[0].text, "Too many group items on tabdll dlg page.");
    d.reject();
}

TEST(PageGeometry, TheScalingGroupStandsOnOneLineAtFontSize13) {
    auto s = std::make_unique<ParamSetup>();
    s->descriptor.look.currentPage = kScaling;
    RecordingServices services;
    ParamDialog d(nullptr, s->descriptor, services);
    // The dialog measures text with its real font, so this covers the widths at that size, which
    // eightEach cannot.
    const auto options = d.findChildren<QRadioButton*>();
    ASSERT_EQ(options.size(), 5);
    for (const QRadioButton* o : options) EXPECT_EQ(o->y(), options[0]->y());
    d.reject();
}

}  // namespace
}  // namespace mv::test

// The parameter dialog's look as the desktop program starts with it, and its size from the font.
#include <gtest/gtest.h>

#include <climits>

#include "app/gui/dialogs/dialog_look.h"

namespace mv {
namespace {

TEST(DialogLook, TheParameterDialogsStartValues) {
    const DialogLook look = paramDialogLook(13);
    EXPECT_EQ(look.currentPage, 0);
    EXPECT_EQ(look.caption, "Quillon");
    EXPECT_EQ(look.dlgX, 70);
    EXPECT_EQ(look.dlgY, 10);
    EXPECT_EQ(look.dlgWidth, 238);
    EXPECT_EQ(look.dlgHeight, 258);
    EXPECT_EQ(look.goButton, 1);
    EXPECT_EQ(look.openButton, 1);
    EXPECT_EQ(look.fileExt, "mvl");
    EXPECT_EQ(look.fileTypeName, "MORVELAN");
}

// Both sizes grow in proportion to the font size, by about 18.3 units of width and 19.8 of height
// per step, so 16 gives 293 by 317. Zero gives zero, a negative size mirrors the positive one, and
// the two extremes stay at the integer limits instead of wrapping round.
TEST(DialogLook, SizeComesFromTheFontSize) {
    const struct {
        int32_t fontSize;
        int32_t width, height;
    } cases[] = {
        {13, 238, 258},
        {16, 293, 317},
        {8, 146, 158},
        {0, 0, 0},
        {-13, -238, -258},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        DialogLook look;
        sizeDialogFromFont(look, c.fontSize);
        // The font size is printed on failure to tell which case broke.
        EXPECT_EQ(look.dlgWidth, c.width) << c.fontSize;
        EXPECT_EQ(look.dlgHeight, c.height) << c.fontSize;
    }
}

}  // namespace
}  // namespace mv

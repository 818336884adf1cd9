/*
 * Fills in the parameter dialog's look at start-up and scales a dialog's width and height with its
 * font size.
 */
#include "app/gui/dialogs/dialog_look.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mv {

namespace {

// Limits the value before converting it, because casting a double outside the int32 range is
// undefined behaviour.
int32_t truncatedInt32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(v, lo, hi)));
}

}  // namespace

DialogLook paramDialogLook(int32_t fontSize) {
    DialogLook look;
    look.caption = "Quillon";
    look.dlgX = 70;
    look.dlgY = 10;
    look.goButton = 1;
    look.openButton = 1;
    look.fileExt = "mvl";
    look.fileTypeName = "MORVELAN";
    sizeDialogFromFont(look, fontSize);
    return look;
}

void sizeDialogFromFont(DialogLook& look, int32_t fontSize) {
    const double f = fontSize;
    // A size of 20 gives 366.4 and 396.9, stored as 366 wide and 396 high.
    look.dlgWidth = truncatedInt32(f / 13.1 * 240.0);
    look.dlgHeight = truncatedInt32(f / 13.1 * 260.0);
}

}  // namespace mv

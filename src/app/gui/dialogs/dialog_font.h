// The font of a generated dialog and the measures derived from it.
#pragma once

#include <QFont>
#include <string>

#include "app/gui/dialogs/dialog_look.h"

namespace mv {

// `fontName` at `fontSize` pixels of character height. A face the system lacks is replaced by
// the system's sans font for showing only; the setting itself stays as it is. Sizes outside 6 to
// 72 pixels are shown at the nearest of the two (0 or less at 13).
QFont dialogFont(const DialogSpec& descriptor);

// Whether the system has a font family of this name (case ignored).
bool hasFontFamily(const QString& family);

// Height of "Abc" in `font`, in pixels: the unit of every size in the dialog.
int textHeightOf(const QFont& font);

// Pixel width of `text` in `font`.
int textWidthOf(const QFont& font, const std::string& text);

// Dialog units of the dialog's position and width to pixels (the 8-point template font's
// average character is 6 pixels wide and 13 high; a dialog unit is a quarter and an eighth).
inline int dialogUnitsToPixelsX(int units) {
    return units * 3 / 2;
}
inline int dialogUnitsToPixelsY(int units) {
    return units * 13 / 8;
}

}  // namespace mv

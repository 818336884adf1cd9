// Where the controls of a generated dialog go, computed from the dialog font's text height and
// the page width alone, so that measuring every page needs no controls and the rules can be
// tested without a window. All products are truncated toward zero.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/gui/dialogs/dialog_look.h"

namespace mv {

inline constexpr int kMaxPageRows = 15;      // rows shown on one page
inline constexpr int kMaxChoiceRows = 10;    // choice groups on one page
inline constexpr int kMaxGroupOptions = 15;  // options in one choice group
inline constexpr const char* kTooManyItems = "Too many group items on tabdll dlg page.";

// Control identifiers, also the object names of the controls ("value31008").
inline constexpr int kCancelId = 50002;
inline constexpr int kOkId = 50003;
inline constexpr int kGoId = 50004;
inline constexpr int kTabId = 50009;
inline constexpr int kOpenId = 50012;
inline constexpr int kExitId = 50015;
inline constexpr int kMinimizeId = 50016;
inline constexpr int kTitleId = 51011;
inline constexpr int kGroupBoxId = 41000;  // + group
inline constexpr int kOptionId = 41011;    // + 15 group + option
inline constexpr int kValueId = 31000;     // + row
inline constexpr int kLabelId = 21000;     // + row

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

struct RowGeometry {
    int row = 0;     // table row
    Box value;       // edit box, or check box (whose text is the label)
    Box label;       // label of an edit box
    int group = -1;  // choice rows: the group's number on the page
    Box groupBox;
    std::vector<std::string> optionNames;
    std::vector<Box> options;
};

struct PageGeometry {
    std::vector<RowGeometry> rows;
    int bottom = 0;        // y below the last row
    bool tooMany = false;  // rows, choice groups or options beyond the limits were left out
};

// Pixel width of a text in the dialog font.
using TextWidth = std::function<int(const std::string&)>;

// Lays out the rows of page `page` of `descriptor`'s table on a page `width` pixels wide whose rows
// start below `top` (the tab header's bottom, or the separator's).
PageGeometry layoutPage(const GuiDialog& descriptor, int page, int width, int textHeight, int top,
                        const TextWidth& textWidth);

// The group caption (label up to its first colon) and option names (after it, comma-separated).
std::string choiceCaption(const char* label);
std::vector<std::string> choiceNames(const char* label);

// The narrowest page on which every label, check box text and group caption of the table fits
// its share of the width (the shares are the DialogSpec's percentages).
int minimumPageWidth(const GuiDialog& descriptor, int textHeight, const TextWidth& textWidth);

struct ButtonPlace {
    int id = 0;
    Box box;
};

struct ButtonBar {
    std::vector<ButtonPlace> buttons;  // left to right
    bool minimize = false;             // modes 'H' and 'N'
    Box minimizeBox;
    int buttonWidth = 0;
};

// The button bar below `pageBottom` of a dialog `width` pixels wide: "&Go", "&Open", then "E&xit"
// (mode 'N') or "OK" and "Cancel", each 3.6 text heights wide unless they must shrink to share
// the width.
ButtonBar layoutButtons(const GuiDialog& descriptor, int width, int textHeight, int pageBottom);

}  // namespace mv

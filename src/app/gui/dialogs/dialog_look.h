// How the desktop program shows a dialog generated from a parameter table: its caption, place and
// size in dialog units, the shares of the value and label columns, the buttons it offers and how
// it ended. What the settings file keeps of a dialog (its font, the box-on-error switch, the main
// window's mode) and its table are the core's DialogSpec; a GuiDialog joins the two.
#pragma once

#include <cstdint>
#include <string>

#include "params/dialog_descriptor.h"

namespace mv {

struct DialogLook {
    uint8_t currentPage = 0;
    int32_t valueLeftPct = 5;
    int32_t valueWidthPct = 25;
    int32_t labelLeftPct = 31;
    int32_t labelWidthPct = 64;
    std::string caption = "FancyDialog";
    int32_t errorBeep = 1;
    int32_t dlgX = 50, dlgY = 50;
    int32_t dlgWidth = 250;
    int32_t dlgHeight = 350;
    int32_t buttonWidth = 50;
    int32_t buttonHeight = 14;
    int32_t optionPad = 24;
    int32_t optionGap = 1;
    int32_t optionIndent = 10;
    int32_t optionTop = 15;
    int32_t tabTop = 30;
    std::string fileExt = "prm";
    std::string fileTypeName = "Param.";
    std::string currentFileName;  // parameter file last read or saved, without extension
    int32_t goButton = 0;
    int32_t openButton = 0;
    int32_t result = 0;  // 0 OK, 1 Cancel, -1 Go, -2 Open
    int32_t errorPending = 0;
};

// A dialog as shown: the core's record of it and its look. Passed by value; both stay the
// caller's.
struct GuiDialog {
    DialogSpec& settings;
    DialogLook& look;
};

// The parameter dialog's look at start-up: caption "Quillon", at (70, 10), Go and Open offered,
// parameter files "MORVELAN" files ending in ".mvl", sized from `fontSize` (sizeDialogFromFont).
DialogLook paramDialogLook(int32_t fontSize);

// Dialog width and height from the font size: the integer parts of size / 13.1 * 240 and
// size / 13.1 * 260 (238 and 258 for 13), kept within the int32 range.
void sizeDialogFromFont(DialogLook& look, int32_t fontSize);

}  // namespace mv

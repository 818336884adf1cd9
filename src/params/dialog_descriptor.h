// Descriptor of a dialog generated from a parameter table, and the home of that table's page
// layout and file-type data. Only the fields the core needs live here; window handles belong to
// the GUI that shows the dialog.
#pragma once

#include <cstdint>
#include <string>

#include "params/param_table.h"

namespace mv {

inline constexpr int kFontNameSize = 101;  // 100 characters and the terminating zero

struct DialogSpec {
    uint8_t currentPage = 0;
    int32_t fontSize = 16;
    int32_t valueLeftPct = 5;
    int32_t valueWidthPct = 25;
    int32_t labelLeftPct = 31;
    int32_t labelWidthPct = 64;
    std::string caption = "FancyDialog";
    int32_t errorBoxes = 0;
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
    char fontName[kFontNameSize] = "MS Sans Serif";
    std::string fileExt = "prm";
    std::string fileTypeName = "Param.";
    std::string currentFileName;  // parameter file last read or saved, without extension
    int32_t goButton = 0;
    int32_t openButton = 0;
    int32_t statusBoxOn = 0;
    char mainWindowMode = 'O';
    int32_t result = 0;  // 0 OK, 1 Cancel, -1 Go, -2 Open
    std::string paramDirectory;
    int32_t errorPending = 0;
    ParamEntry* table = nullptr;
    PageLayout* pages = nullptr;
};


}  // namespace mv

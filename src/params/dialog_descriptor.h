// What the program keeps of a dialog generated from a parameter table: the table and its page
// layout, and the dialog's settings that the settings file stores ("Font", "Font size",
// "MessageBox", "MainWindow", "StatusBoxOn") with the parameter files' directory. How a dialog
// looks on screen belongs to the desktop program.
#pragma once

#include <cstdint>
#include <string>

#include "params/param_table.h"

namespace mv {

inline constexpr int kFontNameSize = 101;  // 100 characters and the terminating zero

struct DialogSpec {
    int32_t fontSize = 16;
    char fontName[kFontNameSize] = "MS Sans Serif";
    int32_t errorBoxes = 0;
    int32_t statusBoxOn = 0;
    char mainWindowMode = 'O';
    std::string paramDirectory;
    ParamEntry* table = nullptr;
    PageLayout* pages = nullptr;
};

}  // namespace mv

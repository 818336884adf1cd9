#include "shell/start_up.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/host.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/settings.h"

namespace mv {

namespace {

constexpr const char* kDefaultFont = "comic sans ms";
constexpr int32_t kDefaultFontSize = 13;

void setParamDialog(DialogSpec& dialog) {
    dialog.currentPage = 0;
    std::strncpy(dialog.fontName, kDefaultFont, kFontNameSize - 1);
    dialog.fontName[kFontNameSize - 1] = '\0';
    dialog.fontSize = kDefaultFontSize;
    dialog.caption = "Quillon";
    dialog.dlgX = 70;
    dialog.dlgY = 10;
    dialog.goButton = 1;
    dialog.openButton = 1;
    dialog.mainWindowMode = 'H';
    dialog.fileExt = "mvl";
    dialog.fileTypeName = "MORVELAN";
    dialog.paramDirectory = defaultParamDirectory();
}

int32_t truncatedInt32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(v, lo, hi)));
}

}  // namespace

void sizeDialogFromFont(DialogSpec& dialog) {
    const double f = dialog.fontSize;
    dialog.dlgWidth = truncatedInt32(f / 13.1 * 240.0);
    dialog.dlgHeight = truncatedInt32(f / 13.1 * 260.0);
}

int startUp(ShellState& shell, DetectParams& params, DialogSpec& dialog,
            ParamEntry (&table)[kParamRows], PageLayout& pages, Host& host) {
    int ok = 1;
    params.frameList[0] = '\0';
    shell.dataDirectory = defaultDataDirectory();

    if (!buildParamTable(dialog, params, table, pages, host)) ok = 0;
    setParamDialog(dialog);
    params.fileInfoLoaded = 0;

    shell.settingsPath = settingsFilePath();
    bool canWrite = true;
    std::error_code ec;
    if (std::filesystem::exists(shell.settingsPath, ec)) {
        IniFile ini;
        std::string error;
        if (readIniFile(shell.settingsPath, ini, &error) == IniLoad::Read) {
            applySettings(ini, shell, dialog);
        } else {
            errorBox(host, error);
            canWrite = false;
            ok = 0;
        }
    }
    if (dialog.fontName[0] == '\0') std::strcpy(dialog.fontName, kDefaultFont);
    if (dialog.fontSize == 0) dialog.fontSize = kDefaultFontSize;
    if (canWrite) {
        std::string error;
        if (!saveAllSettings(shell, dialog, &error)) {
            errorBox(host, error);
            ok = 0;
        }
    }
    sizeDialogFromFont(dialog);
    return ok;
}

int startUp(ProgramState& program, Host& host) {
    return startUp(program.shell, program.params, program.dialog, program.table, program.pages,
                   host);
}

}  // namespace mv

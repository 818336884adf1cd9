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

void setParamDialog(DialogSpec& spec) {
    spec.currentPage = 0;
    std::strncpy(spec.fontName, kDefaultFont, kFontNameSize - 1);
    spec.fontName[kFontNameSize - 1] = '\0';
    spec.fontSize = kDefaultFontSize;
    spec.caption = "Quillon";
    spec.dlgX = 70;
    spec.dlgY = 10;
    spec.goButton = 1;
    spec.openButton = 1;
    spec.mainWindowMode = 'H';
    spec.fileExt = "mvl";
    spec.fileTypeName = "MORVELAN";
    spec.paramDirectory = defaultParamDirectory();
}

int32_t truncatedInt32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(v, lo, hi)));
}

}  // namespace

void sizeDialogFromFont(DialogSpec& spec) {
    const double f = spec.fontSize;
    spec.dlgWidth = truncatedInt32(f / 13.1 * 240.0);
    spec.dlgHeight = truncatedInt32(f / 13.1 * 260.0);
}

int startUp(ShellState& shell, DetectParams& params, DialogSpec& spec,
            ParamEntry (&table)[kParamRows], PageLayout& pages) {
    int ok = 1;
    params.frameList[0] = '\0';
    params.rec.detectionInitialised = 0;
    shell.dataDirectory = defaultDataDirectory();

    if (!buildParamTable(spec, params, table, pages)) ok = 0;
    setParamDialog(spec);
    params.fileInfoLoaded = 0;

    shell.settingsPath = settingsFilePath();
    bool canWrite = true;
    std::error_code ec;
    if (std::filesystem::exists(shell.settingsPath, ec)) {
        IniFile ini;
        std::string error;
        if (readIniFile(shell.settingsPath, ini, &error) == IniLoad::Read) {
            applySettings(ini, shell, spec);
        } else {
            errorBox(error);
            canWrite = false;
            ok = 0;
        }
    }
    if (spec.fontName[0] == '\0') std::strcpy(spec.fontName, kDefaultFont);
    if (spec.fontSize == 0) spec.fontSize = kDefaultFontSize;
    if (canWrite) {
        std::string error;
        if (!saveAllSettings(shell, spec, &error)) {
            errorBox(error);
            ok = 0;
        }
    }
    sizeDialogFromFont(spec);
    return ok;
}

}  // namespace mv

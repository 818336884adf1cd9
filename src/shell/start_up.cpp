/*
 * Brings the program's state up in layers: built-in defaults first, then the values of an existing
 * settings file over them, then repairs of an empty font or zero size. The result is saved at the
 * end unless the file could not be read. A failure lowers the return value but does not stop the
 * later steps.
 */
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
    std::strncpy(dialog.fontName, kDefaultFont, kFontNameSize - 1);
    // strncpy adds no terminator when the source fills the space, so the last byte is set
    // explicitly.
    dialog.fontName[kFontNameSize - 1] = '\0';
    dialog.fontSize = kDefaultFontSize;
    dialog.mainWindowMode = 'H';
    dialog.paramDirectory = defaultParamDirectory();
}

}  // namespace

int startUp(ShellState& shell, DetectParams& params, DialogSpec& dialog,
            ParamEntry (&table)[kParamRows], PageLayout& pages, Host& host) {
    int ok = 1;
    params.frameList[0] = '\0';
    shell.dataDirectory = defaultDataDirectory();

    // Needed before applySettings, which puts the [Parameters] values into the rows of this table.
    if (!buildParamTable(dialog, params, table, pages, host)) ok = 0;
    // Must precede the reading of the file, because applySettings keeps these values for keys that
    // are missing.
    setParamDialog(dialog);
    params.fileInfoLoaded = 0;

    shell.settingsPath = settingsFilePath();
    // Stays true when there is no file yet, so that a first start creates one.
    bool canWrite = true;
    std::error_code ec;
    if (std::filesystem::exists(shell.settingsPath, ec)) {
        IniFile ini;
        std::string error;
        if (readIniFile(shell.settingsPath, ini, &error) == IniLoad::read) {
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
    return ok;
}

int startUp(ProgramState& program, Host& host) {
    return startUp(program.shell, program.params, program.dialog, program.table, program.pages,
                   host);
}

}  // namespace mv

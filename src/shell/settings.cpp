/*
 * Moves settings between the ini file and the shell and dialog state. Reading goes key by key,
 * with the current value or a default standing in for a missing key. Both kinds of save go through
 * one load, change and write-back routine and differ only in the keys they set, so the rest of the
 * file's content is carried along from the load.
 */
#include "shell/settings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "params/param_files.h"
#include "params/value_convert.h"

namespace mv {

namespace {

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string cutText(const std::string& text, std::size_t bytes) {
    // Returning here also guarantees that text[n] below is inside the string.
    if (text.size() <= bytes) return text;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the first byte
    // left out starts one. With a limit of 2, "a" followed by a two-byte letter has its
    // continuation byte at index 2; n drops to 1 and "a" remains.
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// An integer key: the leading integer of its value; `fallback` when it is missing or empty.
int32_t intSetting(const IniFile& ini, const char* key, int32_t fallback,
                   const char* section = kGeneralSection) {
    // A key with nothing after it counts as missing, so clearing a number by hand brings back the
    // fallback instead of a zero.
    const auto value = iniValue(ini, section, key);
    if (!value || value->empty()) return fallback;
    return leadingInt(*value);
}

// Loads the settings file, lets `put` set its keys, and writes it back in one replacement.
int updateSettingsFile(const std::string& path, const std::function<void(IniFile&)>& put,
                       std::string* error) {
    // A bare file name has an empty parent path, and then there is no directory to create.
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            if (error) *error = "Cannot create " + dir.string() + ": " + ec.message();
            return 0;
        }
    }
    IniFile ini;
    // Stopping here keeps a file that could not be read from being replaced by one holding only
    // the keys that `put` sets.
    if (readIniFile(path, ini, error) == IniLoad::failed) return 0;
    put(ini);
    return writeIniFile(ini, path, error);
}

}  // namespace

void applySettings(const IniFile& ini, ShellState& shell, DialogSpec& dialog) {
    if (const auto font = iniValue(ini, kGeneralSection, "Font")) {
        // One byte is held back for the terminator written below.
        const std::string cut = cutText(*font, kFontNameSize - 1);
        std::memcpy(dialog.fontName, cut.data(), cut.size());
        dialog.fontName[cut.size()] = '\0';
    }
    // The fallback is 1, not the current value, unlike the font size and MessageBox.
    dialog.statusBoxOn = intSetting(ini, "StatusBoxOn", 1);
    dialog.fontSize = intSetting(ini, "Font size", dialog.fontSize);
    if (const auto dir = iniValue(ini, kGeneralSection, "Data Directory")) {
        shell.dataDirectory = cutText(*dir, kDataDirectoryRead);
    }
    // An empty value would leave no mode at all; keep the current one.
    if (const auto mode = iniValue(ini, kGeneralSection, "MainWindow"); mode && !mode->empty()) {
        dialog.mainWindowMode = (*mode)[0];
    }
    dialog.errorBoxes = intSetting(ini, "MessageBox", dialog.errorBoxes);
    getParamSection(ini, kParamSection, dialog);
    // Without the key this becomes 0, which leaves the number of threads to the machine.
    shell.threads = intSetting(ini, "Threads", 0, kPerformanceSection);
    if (const auto folder = iniValue(ini, kGeneralSection, kResultsFolderKey)) {
        // Taken whole, without the cut applied to the data directory; an empty value is accepted
        // and means beside each recording.
        shell.resultsFolder = *folder;
    }
}

namespace {

// A file that never had a results folder stays as it was.
void putResultsFolder(IniFile& ini, const ShellState& shell) {
    // Once the key exists an empty folder is written too; otherwise a folder the user has cleared
    // would return at the next start.
    if (shell.resultsFolder.empty() && !iniValue(ini, kGeneralSection, kResultsFolderKey)) return;
    setIniValue(ini, kGeneralSection, kResultsFolderKey, shell.resultsFolder);
}

}  // namespace

void putAllSettings(IniFile& ini, const ShellState& shell, const DialogSpec& dialog) {
    // strnlen keeps the read inside the array even if no terminator is found.
    const std::string font(dialog.fontName, strnlen(dialog.fontName, kFontNameSize));
    setIniValue(ini, kGeneralSection, "Font", font);
    setIniValue(ini, kGeneralSection, "Font size", std::to_string(dialog.fontSize));
    setIniValue(ini, kGeneralSection, "MessageBox", dialog.errorBoxes ? "1" : "0");
    // A zero mode is written as an empty value, which applySettings passes over, so it never
    // replaces a mode on reading.
    const std::string mode = dialog.mainWindowMode ? std::string(1, dialog.mainWindowMode) : "";
    setIniValue(ini, kGeneralSection, "MainWindow", mode);
    setIniValue(ini, kGeneralSection, "Data Directory", shell.dataDirectory);
    putParamSection(ini, kParamSection, dialog);
    setIniValue(ini, kGeneralSection, "StatusBoxOn", dialog.statusBoxOn ? "1" : "0");
    putResultsFolder(ini, shell);
}

int saveAllSettings(const ShellState& shell, const DialogSpec& dialog, std::string* error) {
    return updateSettingsFile(
        shell.settingsPath, [&](IniFile& ini) { putAllSettings(ini, shell, dialog); }, error);
}

// Font, message-box, main-window and status-box keys are not set here, so the file keeps its own
// values for them even if the dialog's differ.
int saveOnClose(const ShellState& shell, const DialogSpec& dialog, std::string* error) {
    return updateSettingsFile(
        shell.settingsPath,
        [&](IniFile& ini) {
            setIniValue(ini, kGeneralSection, "Data Directory", shell.dataDirectory);
            putParamSection(ini, kParamSection, dialog);
            putResultsFolder(ini, shell);
        },
        error);
}

}  // namespace mv

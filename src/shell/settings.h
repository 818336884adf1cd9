// The settings file: the [General] keys (dialog font and size, message-box and main-window
// modes, data directory, status box) and the [Parameters] section with the last parameter
// values. Every write replaces the file once, atomically, and keeps whatever else it holds.
#pragma once

#include <string>

#include "params/dialog_descriptor.h"
#include "platform/ini_file.h"
#include "shell/shell_state.h"

namespace mv {

inline constexpr const char* kGeneralSection = "General";
inline constexpr const char* kParamSection = "Parameters";
inline constexpr const char* kPerformanceSection = "Performance";
inline constexpr const char* kResultsFolderKey = "Results Folder";

// Takes the settings from an existing settings file: "Font", "StatusBoxOn", "Font size", "Data
// Directory", "MainWindow", "MessageBox" from [General], in this order, then the [Parameters]
// section into the rows of `dialog`'s table. A missing key keeps the current value, except
// "StatusBoxOn", which becomes 1 when the key is missing. "Font" and "Data Directory" are cut to
// 100 characters; of "MainWindow" the first character is taken (an empty value keeps the mode).
// "Threads" of [Performance] (kept by every write, never written) gives the batch's threads;
// "Results Folder" of [General] the desktop program's results folder.
void applySettings(const IniFile& ini, ShellState& shell, DialogSpec& dialog);

// Sets every setting in `ini`, in this order: "Font", "Font size", "MessageBox", "MainWindow",
// "Data Directory", the [Parameters] section, "StatusBoxOn", and "Results Folder" when one was
// ever set.
void putAllSettings(IniFile& ini, const ShellState& shell, const DialogSpec& dialog);

// Writes all settings into the file `shell.settingsPath` (creating its directory and the file
// when needed). Returns 1, or 0 with the reason in `error` (if given).
int saveAllSettings(const ShellState& shell, const DialogSpec& dialog,
                    std::string* error = nullptr);

// The write at close and when the program ends from the parameter dialog: only "Data Directory",
// the [Parameters] section and "Results Folder" (when one was ever set). Returns 1, or 0 with the
// reason in `error` (if given).
int saveOnClose(const ShellState& shell, const DialogSpec& dialog, std::string* error = nullptr);

}  // namespace mv

#include "params/param_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "params/value_convert.h"

namespace mv {

namespace {

int rowCount(const DialogSpec& dialog) {
    if (!dialog.table || !dialog.pages) return 0;
    return tableRowCount(*dialog.pages);
}

std::string textOf(const ParamEntry& row) {
    const char* text = static_cast<const char*>(row.value);
    const std::size_t length =
        row.textCapacity ? strnlen(text, row.textCapacity) : std::strlen(text);
    std::string s(text, length);
    if (s.size() > kMaxParamValue) s = s.substr(0, kMaxParamValue - 4) + "...";
    return s;
}

std::string valueText(const ParamEntry& row) {
    switch (rowKind(row)) {
        case PT_TEXT:
            return textOf(row);
        case PT_CHOICE: {
            const char letter = *static_cast<const char*>(row.value);
            return letter ? std::string(1, letter) : std::string();
        }
        case PT_YESNO:
            return *static_cast<const char*>(row.value) == 'Y' ? "1" : "0";
        case PT_ONOFF:
            return *static_cast<const int32_t*>(row.value) ? "1" : "0";
        default:
            return formatValue(row);
    }
}

void storeText(const ParamEntry& row, const std::string& value) {
    // Without a known capacity the buffer's size is unknown: leave it alone.
    if (row.textCapacity == 0) return;
    const std::size_t n = std::min(value.size(), row.textCapacity - 1);
    char* text = static_cast<char*>(row.value);
    std::memcpy(text, value.data(), n);
    text[n] = '\0';
}

void storeValue(const ParamEntry& row, const std::string& value) {
    switch (rowKind(row)) {
        case PT_TEXT:
            storeText(row, value);
            break;
        case PT_CHOICE:
            *static_cast<char*>(row.value) = value[0];
            break;
        case PT_YESNO:
            *static_cast<char*>(row.value) = value[0] == '1' ? 'Y' : 'N';
            break;
        case PT_ONOFF:
            *static_cast<int32_t*>(row.value) = leadingInt(value) != 0 ? 1 : 0;
            break;
        default:
            parseValue(row, value);
            break;
    }
}

}  // namespace

int putParamSection(IniFile& ini, const std::string& section, const DialogSpec& dialog) {
    const int rows = rowCount(dialog);
    int written = 0;
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (!row.value || !row.label) continue;
        setIniValue(ini, section, row.label, valueText(row));
        ++written;
    }
    return written;
}

int getParamSection(const IniFile& ini, const std::string& section, const DialogSpec& dialog) {
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (!row.value || !row.label) continue;
        auto value = iniValue(ini, section, row.label);
        if (!value || value->empty()) continue;
        if (value->size() > kMaxParamValue) value->resize(kMaxParamValue);
        storeValue(row, *value);
    }
    return rows;
}

int writeParamSection(const std::string& section, const DialogSpec& dialog,
                      const std::string& fileName, std::string* error) {
    IniFile ini;
    if (readIniFile(fileName, ini, error) == IniLoad::failed) return 0;
    const int written = putParamSection(ini, section, dialog);
    if (!writeIniFile(ini, fileName, error)) return 0;
    return written;
}

int readParamSection(const std::string& section, const DialogSpec& dialog,
                     const std::string& fileName, std::string* error) {
    IniFile ini;
    switch (readIniFile(fileName, ini, error)) {
        case IniLoad::read:
            return getParamSection(ini, section, dialog);
        case IniLoad::missing:
            if (error) *error = "Cannot read " + fileName + ": No such file or directory";
            return 0;
        case IniLoad::failed:
            break;
    }
    return 0;
}

std::string paramSectionBytes(const std::string& section, const DialogSpec& dialog) {
    IniFile ini;
    putParamSection(ini, section, dialog);
    return iniBytes(ini);
}

const ParamEntry* paramRowByLabel(const DialogSpec& dialog, const std::string& label) {
    IniFile ini;
    setIniValue(ini, "Parameters", label, "x");
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (row.value && row.label && iniValue(ini, "Parameters", row.label)) return &row;
    }
    return nullptr;
}

int setParamByLabel(const DialogSpec& dialog, const std::string& label, const std::string& value) {
    IniFile ini;
    setIniValue(ini, "Parameters", label, value);
    const int rows = rowCount(dialog);
    for (int i = 0; i < rows; ++i) {
        const ParamEntry& row = dialog.table[i];
        if (!row.value || !row.label) continue;
        if (!iniValue(ini, "Parameters", row.label)) continue;
        getParamSection(ini, "Parameters", dialog);
        return 1;
    }
    return 0;
}

}  // namespace mv

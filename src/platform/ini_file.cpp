#include "platform/ini_file.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace mv {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    a = trimBlanks(a);
    b = trimBlanks(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// Text of line `index` as the parser sees it: a byte-order mark before the first line is not
// part of its content.
std::string_view content(const IniFile& ini, std::size_t index) {
    std::string_view s = ini.lines[index].text;
    if (index == 0 && s.substr(0, kUtf8Bom.size()) == kUtf8Bom) s.remove_prefix(kUtf8Bom.size());
    return s;
}

// Name of the section a header line opens ("[name]", blanks allowed around it and inside the
// brackets), or nullopt when the line is no header.
std::optional<std::string_view> sectionHeader(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(1, close - 1);
}

bool isComment(std::string_view line) {
    line = trimBlanks(line);
    return !line.empty() && line.front() == ';';
}

// Splits a key line into key and value (both untrimmed); false for comments, headers and lines
// without '='.
bool splitKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    if (isComment(line) || sectionHeader(line)) return false;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = line.substr(0, eq);
    value = line.substr(eq + 1);
    return true;
}

// Lines [begin, end) of the body of the first section named `section`; begin is the line after
// the header, so begin - 1 is the header. Returns false when there is no such section.
bool findSection(const IniFile& ini, std::string_view section, std::size_t& begin,
                 std::size_t& end) {
    const std::size_t n = ini.lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto name = sectionHeader(content(ini, i));
        if (!name || !sameName(*name, section)) continue;
        begin = i + 1;
        end = begin;
        while (end < n && !sectionHeader(content(ini, end))) ++end;
        return true;
    }
    return false;
}

// Index of the first line of [begin, end) whose key matches, or `end`.
std::size_t findKey(const IniFile& ini, std::size_t begin, std::size_t end, std::string_view key) {
    for (std::size_t i = begin; i < end; ++i) {
        std::string_view k, v;
        if (splitKeyLine(content(ini, i), k, v) && sameName(k, key)) return i;
    }
    return end;
}

// `text` with CR and LF replaced by blanks, so that it stays on one line.
std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return s;
}

// Inserts a line `text` (ended by CR LF) before index `at`, giving the line before it a line end if
// it was an unterminated last line.
void insertLine(IniFile& ini, std::size_t at, std::string text) {
    if (at > 0 && ini.lines[at - 1].end.empty()) ini.lines[at - 1].end = kCrLf;
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     IniLine{std::move(text), std::string(kCrLf)});
}

std::string errnoText(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

}  // namespace

IniFile parseIni(const std::string& bytes) {
    IniFile ini;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto nl = bytes.find('\n', start);
        if (nl == std::string::npos) {
            ini.lines.push_back({bytes.substr(start), ""});
            break;
        }
        std::size_t textEnd = nl;
        if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
        ini.lines.push_back(
            {bytes.substr(start, textEnd - start), bytes.substr(textEnd, nl + 1 - textEnd)});
        start = nl + 1;
    }
    return ini;
}

std::string iniBytes(const IniFile& ini) {
    std::string out;
    for (const auto& line : ini.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

IniLoad readIniFile(const std::string& path, IniFile& ini, std::string* error) {
    ini.lines.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return IniLoad::missing;
    if (ec || std::filesystem::is_directory(status)) {
        if (error) *error = "Cannot read " + path + ": " + (ec ? ec.message() : "is a directory");
        return IniLoad::failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = errnoText("Cannot read", path, errno);
        return IniLoad::failed;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "Cannot read " + path;
        return IniLoad::failed;
    }
    ini = parseIni(bytes);
    return IniLoad::read;
}

std::optional<std::string> iniValue(const IniFile& ini, const std::string& section,
                                    const std::string& key) {
    std::size_t begin = 0, end = 0;
    if (!findSection(ini, section, begin, end)) return std::nullopt;
    const std::size_t at = findKey(ini, begin, end, key);
    if (at == end) return std::nullopt;
    std::string_view k, v;
    splitKeyLine(content(ini, at), k, v);
    return std::string(trimBlanks(v));
}

void setIniValue(IniFile& ini, const std::string& section, const std::string& key,
                 const std::string& value) {
    std::string line = oneLine(key) + "=" + oneLine(value);
    std::size_t begin = 0, end = 0;
    if (!findSection(ini, section, begin, end)) {
        const std::size_t n = ini.lines.size();
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + s + "]".
        std::string header(1, '[');
        header += oneLine(section);
        header += ']';
        insertLine(ini, n, std::move(header));
        insertLine(ini, n + 1, std::move(line));
        return;
    }
    const std::size_t at = findKey(ini, begin, end, key);
    if (at != end) {
        ini.lines[at] = {std::move(line), std::string(kCrLf)};
        return;
    }
    std::size_t last = begin - 1;  // the header
    for (std::size_t i = begin; i < end; ++i) {
        if (!trimBlanks(content(ini, i)).empty()) last = i;
    }
    insertLine(ini, last + 1, std::move(line));
}

int writeIniFile(const IniFile& ini, const std::string& path, std::string* error) {
    auto file = createOutputFile(path);
    if (!file) {
        if (error) *error = errnoText("Cannot write", path, errno);
        return 0;
    }
    const std::string bytes = iniBytes(ini);
    writeBytes(*file, bytes.data(), bytes.size());
    if (!commitOutputFile(*file)) {
        if (error) *error = errnoText("Cannot write", path, file->error);
        return 0;
    }
    return 1;
}

}  // namespace mv

// Private-profile (INI) files held in memory as their lines, so that a write changes only the
// keys it sets and keeps every other byte of the file: other sections, unknown keys, comments,
// blank lines and their original line ends.
//
// Matching follows the Windows private-profile calls: section and key names are compared
// without regard to ASCII case and with blanks (space, tab) around them ignored, so the table
// label "Individual traces " finds the line "Individual traces =1" and also a hand-edited
// "individual traces=1". A key is everything before the first '=' of its line; keys contain no
// '=', and '#' starts a key, not a comment ("# of 256pt/blocks to export"). Lines whose first
// non-blank character is ';' are comments. Values are read without the blanks around them.
//
// Lines written end in CR LF; CR LF and LF are both read. A write replaces the file atomically
// (temporary file in the same directory, fsync, rename), so a crash leaves the old or the new
// file, never a mix. Nothing here is shared between threads; every operation works on the
// IniFile it is given.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv {

// One line of the file: its text without the line end, and the line end as found ("\r\n", "\n",
// or "" for a last line without one).
struct IniLine {
    std::string text;
    std::string end;
};

// A whole INI file. Invariant: only the last line may have an empty `end`.
struct IniFile {
    std::vector<IniLine> lines;
};

enum class IniLoad {
    read,     // the file was read
    missing,  // no such file: the IniFile is empty, which is how a new file starts
    failed,   // the file exists but could not be read; it must not be overwritten
};

// Reads `path` into `ini` (replacing its lines). On failed, `error` (if given) says why.
IniLoad readIniFile(const std::string& path, IniFile& ini, std::string* error = nullptr);

// Parses the bytes of a whole file.
IniFile parseIni(const std::string& bytes);

// The bytes of the file: every line's text and its line end, in order.
std::string iniBytes(const IniFile& ini);

// Value of `key` in the first section named `section`, without surrounding blanks; nullopt when
// the section or key is absent (an empty value is an empty string, not absent). The first
// matching line wins. Cost: one pass over the lines.
std::optional<std::string> iniValue(const IniFile& ini, const std::string& section,
                                    const std::string& key);

// Sets `key` in `section`. An existing key line (the first match) becomes key=value with CR LF;
// a new key is appended after the last non-blank line of its section; a new section is appended
// at the end of the file. CR and LF in section, key or value become blanks, so a value can never
// start a line of its own. Cost: one pass over the lines.
void setIniValue(IniFile& ini, const std::string& section, const std::string& key,
                 const std::string& value);

// Replaces the file at `path` with the bytes of `ini` atomically. The directory must exist. An
// existing file keeps its permission bits; a symbolic link is followed and its target replaced.
// Returns 1 on success, 0 on failure with the reason in `error` (if given); on failure the old
// file is untouched and no temporary file is left behind.
int writeIniFile(const IniFile& ini, const std::string& path, std::string* error = nullptr);

}  // namespace mv

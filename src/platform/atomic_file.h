// Files written under a temporary name and put in place only when complete: every result file
// and the settings file.
//
// An OutputFile collects its bytes in a temporary file in the directory of its final path
// (".NAME.<unique>.tmp"), so a crash, a full disk or a failed write never leaves a truncated file
// under the final name; an earlier file of that name stays as it was until the rename replaces
// it, and the new file takes over its permission bits. A final path that is a symbolic link has
// its target replaced. Text written through writeText gets CR LF line ends. The first failure is
// kept; later writes are skipped, and finishOutputFile reports it and removes the temporary file.
//
// Threads: an OutputFile belongs to the thread that created it (the batch worker).
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

struct Host;
struct OutputGroup;

struct OutputFile {
    std::string path;        // final path, as named in messages
    std::string targetPath;  // the file the rename replaces: `path`, or a link's target
    std::string tempPath;    // where the bytes go until finishOutputFile
    int mode = -1;           // permission bits of the file replaced, -1 when there is none
    std::FILE* stream = nullptr;
    int error = 0;         // errno of the first failure, 0 while all went well
    bool through = false;  // a device or pipe written directly: nothing to rename or remove
    // When set, finishOutputFile hands the complete file to this group instead of renaming it.
    OutputGroup* group = nullptr;

    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file neither finished nor abandoned is abandoned.
    ~OutputFile();
};

// Creates the temporary file for `path` (binary; the final file is not touched yet). Returns
// nothing, with errno set, when the temporary file cannot be created or `path` may not be
// written (output_check.h: a folder, a file the user cannot write). A character device or a
// pipe is opened and written through instead, never replaced; a pipe nobody reads is refused
// (ENXIO).
std::optional<OutputFile> createOutputFile(const std::string& path);

// Appends bytes unchanged. A failed write is remembered in `error`.
void writeBytes(OutputFile& file, const void* data, std::size_t size);

// Appends text with every '\n' written as CR LF.
void writeText(OutputFile& file, std::string_view text);

// Flushes the file to disk, closes it and renames it onto its final path, replacing a file of
// that name. Returns true on success. On failure (of this step or any earlier write) the
// temporary file is removed and `host` shows the error box "Error writing the output file: PATH
// (REASON). The file was not written."; the final path keeps what it held before.
bool finishOutputFile(OutputFile& file, Host& host);

// finishOutputFile without the error box: on failure `file.error` holds the errno.
bool commitOutputFile(OutputFile& file);

// Closes and removes the temporary file without a message; the final path is not touched.
void abandonOutputFile(OutputFile& file);

// The whole of `bytes` written to `path` as above (no line-end change). False, with `reason`
// (the system's message) set when given, when it could not be written; `path` keeps what it held.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

// The result files of one recording, put in place together: each file finished into the group
// is flushed, closed and kept under its temporary name; commitOutputGroup then renames them all
// onto their final paths, abandonOutputGroup removes them all. So a recording's results are
// either all new or all as they were, whatever stops the writing half-way.
struct OutputGroup {
    std::vector<OutputFile> held;  // complete, closed, under their temporary names
    OutputGroup() = default;
    OutputGroup(const OutputGroup&) = delete;
    OutputGroup& operator=(const OutputGroup&) = delete;
    // A group neither committed nor abandoned is abandoned.
    ~OutputGroup();
};

// Renames every held file onto its final path (making the renames durable) and empties the
// group. Returns true when all were put in place; a failed rename is shown in `host`'s error box
// and its temporary file removed.
bool commitOutputGroup(OutputGroup& group, Host& host);

// Removes every held file's temporary file; the final paths keep what they held.
void abandonOutputGroup(OutputGroup& group);

}  // namespace mv

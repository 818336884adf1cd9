// Whether the program may write a file: the one rule every writer asks before it creates an
// output, so that no output replaces an input recording, another result of the same batch, a
// file the user cannot write, or a folder.
//
// Files are compared by what they are (device and inode) where they exist, and by their resolved
// path where they do not yet, so "./a.abf", "a.abf" and a hard link to it are one file.
#pragma once

#include <string>
#include <vector>

namespace mv {

// The files a batch must leave as they are, each with what it is in the batch's words.
struct KeptFiles {
    struct Entry {
        std::string resolved;  // absolute, folder resolved
        std::string what;      // "an input recording of the batch", ...
        unsigned long long device = 0, inode = 0;
        bool exists = false;
    };
    std::vector<Entry> entries;
};

inline constexpr const char* kInputRecording = "it is an input recording of the batch";
inline constexpr const char* kBatchResult = "it is a result file of the batch";
inline constexpr const char* kRecording = "it is a recording (an Axon Binary File)";

// Adds `path` to `kept` (as it is now: call it again for a file made later).
void keepFile(KeptFiles& kept, const std::string& path, const std::string& what);

// Why `path` may not be written, empty when it may: "no file name", the entry of `kept` it is,
// kRecording for an existing file that begins as a recording does, or the system's reason ("Permission denied", "Is a directory", "No such file or directory").
// A file without any write permission is refused for the superuser too. A character device or a
// pipe may be written (through it, never replaced); another kind of file that is not a regular
// file is refused.
std::string outputRefusal(const std::string& path, const KeptFiles& kept = {});

// The system's reason for `path` alone (no kept files), as an errno value; 0 when it may be
// written.
int outputProblem(const std::string& path);

// "cannot write PATH: REASON"
std::string cannotWrite(const std::string& path, const std::string& reason);

}  // namespace mv

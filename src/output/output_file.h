// Result text files: their path in the output directory and their first line, written through
// the atomic file writer.
#pragma once

#include <optional>
#include <string>

#include "platform/atomic_file.h"

#include "output/result_names.h"

namespace mv {

// How openOutputText answers a file it cannot create.
enum class OpenFailure {
    report,      // show the error box once and return nothing
    offerRetry,  // beep and ask the host whether to try again (GUI: Retry/Cancel)
};

// The path openOutputText creates for `name` in `directory` (see there).
std::string outputTextPath(const std::string& directory, const std::string& name);

// Creates an output text file and writes its first line.
// The full path is `directory`, a '/' when the directory is not empty and does not end in '/' or
// '\', and `name`; the file name component (after the last '/' or '\') is upper-cased (ASCII
// letters only), the directory part is kept. On failure `host`'s error box "Couldn't open the
// output file: PATH.   Is it open in another application?" names the path as tried. On success the
// first line is `name` exactly as passed, with a CR LF.
std::optional<OutputFile> openOutputText(const std::string& directory, const std::string& name,
                                         Host& host, OpenFailure onFailure = OpenFailure::report);

// The same for a result file whose name and created path are already formed (result_names.h):
// creates `result.path` and writes `result.name` as its first line.
std::optional<OutputFile> openOutputText(const ResultFile& result, Host& host,
                                         OpenFailure onFailure = OpenFailure::report);

}  // namespace mv

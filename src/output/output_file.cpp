/*
 * Creates a result text file and writes its name line, starting over when the caller allows
 * retries. The overload taking a directory and a name forms the path and hands over to the one
 * taking a ResultFile, which does the creating.
 */
#include "output/output_file.h"

#include <cerrno>
#include <system_error>

#include "base/path_names.h"
#include "platform/host.h"

namespace mv {

namespace {

std::string reason(int error) {
    return std::generic_category().message(error);
}

}  // namespace

std::string outputTextPath(const std::string& directory, const std::string& name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    // Starting at the file name keeps the folder's letter case: "out" with "cell1.PRN" gives
    // "out/CELL1.PRN". Digits and bytes beyond ASCII pass unchanged.
    for (std::size_t i = fileNameStart(path); i < path.size(); ++i) {
        if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
    }
    return path;
}

std::optional<OutputFile> openOutputText(const std::string& directory, const std::string& name,
                                         Host& host, OpenFailure onFailure) {
    return openOutputText(ResultFile{name, outputTextPath(directory, name)}, host, onFailure);
}

std::optional<OutputFile> openOutputText(const ResultFile& result, Host& host,
                                         OpenFailure onFailure) {
    const std::string& path = result.path;
    const std::string message =
        "Couldn't open the output file: " + path + ".   Is it open in another application?";
    for (;;) {
        auto file = createOutputFile(path);
        if (file) {
            file->group = result.group;
            writeText(*file, result.name);
            writeText(*file, "\n");
            return file;
        }
        // Built anew in each round, because errno may give another reason after a retry; the
        // message stays the same.
        const FileProblem problem{FileProblem::Kind::error, path,
                                  "cannot be created (" + reason(errno) + ")"};
        if (onFailure == OpenFailure::report) {
            fileErrorBox(host, message, problem);
            return std::nullopt;
        }
        host.beep();
        // There is no limit on the rounds: the loop ends when the file is created or the host
        // declines.
        if (!host.askRetryFile("Error", message, problem)) return std::nullopt;
    }
}

}  // namespace mv

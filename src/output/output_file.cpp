#include "output/output_file.h"

#include "base/path_names.h"
#include "platform/host.h"

namespace mv {

std::string outputTextPath(const std::string& directory, const std::string& name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    for (std::size_t i = fileNameStart(path); i < path.size(); ++i) {
        if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
    }
    return path;
}

std::optional<OutputFile> openOutputText(const std::string& directory, const std::string& name,
                                         OpenFailure onFailure) {
    const std::string path = outputTextPath(directory, name);
    const std::string message =
        "Couldn't open the output file: " + path + ".   Is it open in another application?";
    for (;;) {
        auto file = createOutputFile(path);
        if (file) {
            writeText(*file, name);
            writeText(*file, "\n");
            return file;
        }
        if (onFailure == OpenFailure::report) {
            errorBox(message);
            return std::nullopt;
        }
        host().beep();
        if (!host().askRetry("Error", message)) return std::nullopt;
    }
}

}  // namespace mv

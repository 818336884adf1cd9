/*
 * Forms result file paths by string work alone, without touching the disk. The table path comes
 * from the data file's path; the marker functions then take a table path and change only its file
 * name.
 */
#include "output/output_names.h"

namespace mv {

namespace {

// `path` up to (not including) the '.' that starts its extension; all of it without one.
std::string withoutExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < fileNameStart(path)) return path;
    return path.substr(0, dot);
}

}  // namespace

std::string eventTablePath(const std::string& dataFile) {
    return withoutExtension(dataFile) + ".PRN";
}

std::string markedPath(const std::string& tablePath, char marker) {
    std::string path = tablePath;
    const std::size_t start = fileNameStart(path);
    std::size_t baseEnd = path.find_last_of('.');
    // Without a '.' in the file name the base name runs to the end of the path: "run.3/cell" with
    // 'S' gives "run.3/cSll".
    if (baseEnd == std::string::npos || baseEnd < start) baseEnd = path.size();
    if (baseEnd - start >= 3) {
        path[baseEnd - 3] = marker;
    } else {
        path.insert(start, 1, marker);
    }
    return path;
}

std::string insertedMarkerPath(const std::string& tablePath, char marker) {
    std::string path = tablePath;
    const std::size_t start = fileNameStart(path);
    std::size_t baseEnd = path.find_last_of('.');
    if (baseEnd == std::string::npos || baseEnd < start) baseEnd = path.size();
    // With exactly three characters both positions coincide: "abc.PRN" with 'S' gives "Sabc.PRN",
    // where markedPath gives "Sbc.PRN".
    path.insert(baseEnd - start >= 3 ? baseEnd - 3 : start, 1, marker);
    return path;
}

std::string scanFilePath(const std::string& dataFile) {
    return withoutExtension(dataFile) + "d.sca";
}

}  // namespace mv

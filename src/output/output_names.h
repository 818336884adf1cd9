// Names of the result files, formed from the data file's path.
//
// Only a '.' in the file name component counts as the start of the extension: a '.' in a
// directory name ("/data/run.3/cell") never cuts the path. '/' and '\' both separate directories.
#pragma once

#include <cstddef>
#include <string>

#include "base/path_names.h"

namespace mv {

// The data file path without its extension, plus ".PRN": "08901003.abf" gives "08901003.PRN".
std::string eventTablePath(const std::string& dataFile);

// The event table path with `marker` ('S', 'Z', 'W' or 'R') written over the third-last character
// of the base name: "08901003.PRN" with 'S' gives "08901S03.PRN". A base name shorter than three
// characters gets the marker in front of it instead ("ab.PRN" gives "Sab.PRN"), so the marker
// stays inside the file name and the name differs from the event table's.
std::string markedPath(const std::string& tablePath, char marker);

// The event table path with `marker` put in front of the third-last character of the base name,
// keeping the whole base name: "08901103.PRN" with 'S' gives "08901S103.PRN". A base name shorter
// than three characters gets the marker in front of it, as markedPath does.
std::string insertedMarkerPath(const std::string& tablePath, char marker);

// The data file path without its extension, plus "d.sca": "08901003.abf" gives "08901003d.sca".
std::string scanFilePath(const std::string& dataFile);

}  // namespace mv

// The Open command's choice of data files, without the dialog: where the dialog starts and what
// a returned choice means for the batch, the data directory and the window title.
#pragma once

#include <string>
#include <vector>

#include "base/path_names.h"

namespace mv {

struct FileSelection {
    std::vector<std::string> files;  // full paths, in the order chosen
    // One file with an extension was chosen: its header is read at Open, and the batch keeps
    // the frame list the user edits afterwards.
    bool singleFile = false;
    // What a re-read of the geometry after an edit reads: the single file, else the directory
    // of a multi-selection (which, being no recording, fails).
    std::string firstEntry;
    std::string title;  // the chosen file's name (empty for several files)
    // The single file's header could not be read (its box said why): Go runs nothing.
    bool unreadable = false;
};

// `directory`, or the nearest existing folder above it: while it does not exist, a trailing
// separator is dropped, then the text is cut at its last separator (either '/' or '\'); stops
// when no separator is left.
std::string nearestExistingDirectory(std::string directory);

// The selection made of the dialog's `chosen` full paths; `dataDirectory` becomes their folder
// (for a single file without extension, its own path, as the dialog returned it). A single file
// without an extension is taken as a directory: nothing to run. Nothing chosen: empty.
FileSelection selectionFromChoice(const std::vector<std::string>& chosen,
                                  std::string& dataDirectory);

// The open dialog's filter: the names isDataFileName (base/path_names.h) accepts.
inline constexpr const char* kDataFileFilter = "Axon data Files (*.abf *.ABF *.dat *.DAT *.nwb *.NWB *.atf *.ATF)";

}  // namespace mv

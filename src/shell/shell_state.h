// The application shell's own state, one instance for the life of the program. Written at
// start-up and by the file commands, on the user-interface thread, never during a run.
#pragma once

#include <cstddef>
#include <string>

namespace mv {

inline constexpr std::size_t kDataDirectoryRead = 100;  // "Data Directory" is cut to this when read

struct ShellState {
    std::string settingsPath;   // the settings file; set at start-up
    std::string dataDirectory;  // where the open dialog starts; ~/lab until the user picks another
    // Threads of a batch ([Performance] "Threads"): 1 or 2; 0 (or no key) lets the machine
    // decide (two when it has two cores or more).
    int threads = 0;
    // Where the desktop program's batches put their results ([General] "Results Folder", set in
    // Preferences); empty: beside each recording. Written only once it has been set.
    std::string resultsFolder;
};

}  // namespace mv

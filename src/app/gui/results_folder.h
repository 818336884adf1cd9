// Where a batch of the desktop program puts its results, checked before it starts: a folder that
// cannot be written is said once, with the system's reason, instead of once per result file.
#pragma once

#include <string>
#include <vector>

namespace mv {

// The folders a batch of `files` writes into: `resultsFolder`, or without one the folder of each
// recording (each named once, in the order of the files).
std::vector<std::string> resultFolders(const std::vector<std::string>& files,
                                       const std::string& resultsFolder);

// Why nothing can be written into `folder`, in the system's words ("Permission denied"); empty
// when a file can be made there (the probe file is removed). A missing folder is made first when
// `make`, else it is no problem of writing (the recording in it is missing: the run says so).
std::string folderWriteProblem(const std::string& folder, bool make = true);

}  // namespace mv

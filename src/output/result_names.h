// The names of a batch's result files, kept apart so that no recording's results replace
// another's.
//
// Every result file keeps its usual name (output_names.h) while that name is free. A name is
// taken once a result of another recording of the same batch, or another result of the same
// recording, was given it. A taken name is replaced by the first free one of:
//   1. summary statistics, episode summary, rasters: the marker in front of the third-last
//      character of the base name instead of over it ("08901103.abf" gives "08901S103.PRN");
//      event table: "_" and the data file's base name as written before ".PRN" ("cell1.abf"
//      after "Cell1.abf" gives "CELL1_cell1.PRN"); scan file: no second form;
//   2. the name of step 1 (or the usual one) with "_2", "_3", ... before ".PRN" or "d.sca".
// Each renaming is reported through the host as a warning naming both recordings.
//
// Names are compared as created (upper-cased where the file is), after resolving the folder, so
// "./a.abf" and "a.abf" are the same recording. Letter case counts, as on the file systems the
// program writes to: "Cell1d.sca" and "cell1d.sca" are two names.
#pragma once

#include <map>
#include <string>

namespace mv {

struct Host;
struct OutputGroup;

enum class ResultKind { eventTable, summary, episodeSummary, raster, rasterEpisodes, scan };

// One result file: the name its path line gives (as formed from the data file's name, in its
// letter case) and the path created.
struct ResultFile {
    std::string name;
    std::string path;
    OutputGroup* group = nullptr;  // the recording's group its file is finished into, if any
};

// Where the result files of one batch go and which names its recordings have taken. Plain data
// owned by the batch: a fresh one for each batch.
struct ResultNames {
    std::string directory;  // empty: beside each data file
    struct Owner {
        std::string recording;  // the data file, resolved
        std::string given;      // the data file as named
        ResultKind kind = ResultKind::eventTable;
    };
    std::map<std::string, Owner> taken;  // by the created path, resolved
    int renamed = 0;                     // result files that did not get their usual name
    // While set, the files claimed are put in place together, by the run (atomic_file.h).
    OutputGroup* group = nullptr;
};

// The usual result file of `kind` for `dataFile`, in `directory` (empty: beside the data file).
ResultFile usualResultFile(const std::string& directory, const std::string& dataFile,
                           ResultKind kind);

// Gives `dataFile` its result file of `kind` in `names.directory` and records the name as taken.
// A renaming is reported (fileWarningBox through `host`) and counted.
ResultFile claimResultFile(ResultNames& names, const std::string& dataFile, ResultKind kind,
                           Host& host);

// What a result file holds, for messages: "event table", "summary statistics", ...
const char* resultKindLabel(ResultKind kind);

}  // namespace mv

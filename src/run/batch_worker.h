// The batch: the chosen data files run one after another on the worker thread, each with its
// geometry loaded, the control window armed and the outcome reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "detect/detection_state.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "run/run_context.h"
#include "run/run_file.h"
#include "run/run_state.h"

namespace mv {

struct BatchSelection {
    // Paths of the files to run, in order; relative names are taken as they are (the program
    // never changes its current directory).
    std::vector<std::string> files;
    // One file chosen in the open dialog: its header was read at Open (fileInfoLoaded), and the
    // frame list and scaling mode the user set since are kept. Otherwise every file is examined
    // (examineRecording: frame length and the frame list 1..N) and gets scaling mode 'T'.
    bool singleFile = false;
    // Show the summary in a "Quillon" box after each file (the dialog's statusBoxOn).
    bool statusBox = false;
    // Folder for every result file of the batch; empty: beside each data file.
    std::string outputDirectory;
    // 1: each frame is read and prepared on the worker itself, as detection goes. 2 (or more):
    // a second thread prepares the next frames meanwhile, and the next recording of the batch is
    // opened and its first frames prepared while the current one's last are detected. The
    // results are the same bit for bit.
    int threads = 1;
    // With two threads: the next recording opened ahead (off only to measure what that gains).
    bool prefetch = true;
};

// What became of one file of the batch.
struct FileOutcome {
    std::string path;
    int result = 0;  // RunFile's: 1 processed (or cancelled), 0 not opened or not run
    RunReport report;
    DetectionState detection;              // the batch's detection state after the file
    std::vector<std::string> resultFiles;  // the result files given to this file, as created
};

struct BatchOutcome {
    std::vector<FileOutcome> files;
    int failed = 0;     // files that could not be opened or whose results could not be written
    int cancelled = 0;  // files cancelled (no result files)
    bool interrupted = false;  // the batch stopped before its last file
    int result = 1;            // the result of the last run (1 or 0; 1 for an empty selection)
    // The names the batch's result files were given (kept apart from one another).
    ResultNames resultNames;
    // What the runs decided: the last one's run state (the record's own without a run).
    RunState decisions;
};

// The threads a batch runs with for the setting `requested`: 1 or 2 as asked (more counts as
// 2: the frames pass through two stages), else two when the machine has two cores or more.
int batchThreads(int requested);

// Called on the worker thread after each file's report (the console prints the summary there).
using AfterFile = std::function<void(const FileOutcome&)>;

// Runs the selection with `params` (the worker's record, only read) in `context`. The detection
// state and the runs' decisions are the batch's own: they start afresh and carry from file to
// file; the decisions end in the outcome. A button pressed before a file's control window shows
// is cleared then (never later, so a Cancel pressed as the file starts is kept). Returns the
// result of the last run.
int runBatch(const BatchSelection& selection, const DetectParams& params, const RunContext& context,
             BatchOutcome* outcome = nullptr, const AfterFile& afterFile = {});

// As above, the decisions then written into `params` (RunState::writeBackTo).
int runBatch(const BatchSelection& selection, DetectParams& params, const RunContext& context,
             BatchOutcome* outcome = nullptr, const AfterFile& afterFile = {});

}  // namespace mv

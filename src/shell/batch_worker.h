// The batch: the chosen data files run one after another on the worker thread, each with its
// geometry loaded, the control window armed and the outcome reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "detect/detect_marks.h"
#include "output/result_names.h"
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "plot/plot_context.h"
#include "recording/progress_state.h"
#include "recording/run_file.h"

namespace mv {

struct BatchSelection {
    // Paths of the files to run, in order; relative names are taken as they are (the program
    // never changes its current directory).
    std::vector<std::string> files;
    // One file chosen in the open dialog: its header was read at Open (fileInfoLoaded), and the
    // frame list and scaling mode the user set since are kept. Otherwise every file gets its
    // own GetInfo, the frame list 1..N and scaling mode 'T'.
    bool singleFile = false;
    // Folder for every result file of the batch; empty: beside each data file.
    std::string outputDirectory;
};

// What became of one file of the batch.
struct FileOutcome {
    std::string path;
    int result = 0;  // RunFile's: 1 processed (or cancelled), 0 not opened
    RunReport report;
};

struct BatchOutcome {
    std::vector<FileOutcome> files;
    int failed = 0;     // files that could not be opened or whose results could not be written
    int cancelled = 0;  // files cancelled (no result files)
    bool interrupted = false;  // the batch stopped before its last file
    // The names the batch's result files were given (kept apart from one another).
    ResultNames resultNames;
};

// Runs the selection. `dialog` supplies the "Frames" row (range refresh) and `statusBoxOn`;
// `afterFile`, when given, is called after each file's report (the console prints the summary
// there); `frameShown`, when given, follows every frame drawn (RunFile). detectionInitialised is
// cleared once, so detection state carries from file to file. Returns the result of the last run (1
// or 0; 1 for an empty selection).
int runBatch(const BatchSelection& selection, DetectParams& params, DialogSpec& dialog,
             ProgressState& progress, PlotContext& plot, DetectMarks& marks,
             BatchOutcome* outcome = nullptr,
             const std::function<void(const FileOutcome&)>& afterFile = {},
             const FrameShown& frameShown = {});

}  // namespace mv

// The desktop program as main runs it: the application's set-up and the program's life from
// start-up to the end of its event loop. The tests run the same, in the same event loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mv {

class MainWindow;

// Names, icon and numeric locale of the application (a QApplication must exist). The program
// ends itself on every path where it should, so the last visible window closing (a box dismissed
// while the main window is hidden) never ends it; and no display name is set, so the window
// manager shows each title exactly as the program sets it.
void prepareApplication();

// Starts the program over the command line's `files` (none: the start without files), runs the
// event loop until the program ends and returns its exit status: 0, or for a command-line batch
// 1 when any file failed or was cancelled and 2 for a first name that is no recording.
// `adjust` is called with the main window before the start (tests replace its dialogs there).
// `resultsFolder` (--outdir) is where a command-line batch puts its results.
int runDesktopProgram(const std::vector<std::string>& files,
                      const std::function<void(MainWindow&)>& adjust = {},
                      const std::string& resultsFolder = {});

// `morvelan-gui --review FILE [--outdir DIR]`: the review of one recording's results (beside it,
// or in DIR) in a window of its own; the program ends when it closes. Exit status 0, or 1 when
// the results cannot be reviewed (the box names the file and the reason).
int runReviewProgram(const std::string& recording, const std::string& folder);

}  // namespace mv

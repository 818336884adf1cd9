// The desktop program: the main window with the live display, the control window and the batch
// worker. Without arguments it opens as the settings say; with file names it runs them as a batch
// (the main window showing only while the live display is on), then ends.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/gui/desktop_program.h"
#include "base/licence.h"

// Turns the command line into one of four runs: print the version, print the help, review one
// recording, or start the desktop program with the files given, if any. The two printing runs
// return before Qt is started, so they need no display. The others sort the arguments into options
// and file names, refuse combinations that make no sense with status 2, and otherwise return the
// status of the program they ran.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvelan-gui %s\n%s\n", MORVELAN_VERSION, mv::kLicenceNotice);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: morvelan-gui [--outdir DIR] [FILE.abf ...]\n"
            "       morvelan-gui --review FILE.abf [--outdir DIR]\n"
            "Without files: the main window (File > Open chooses recordings, Go runs them).\n"
            "With files: runs them as one batch, then ends (the main window shows when the\n"
            "live display is on). Exit status: 0 when every file was analysed, 1 when any\n"
            "failed or was cancelled, 2 when the first name is not a recording (.abf, .dat, .nwb, .atf).\n"
            "Options:\n"
            "  --review FILE.abf  Review the results of FILE.abf: browse its events, accept,\n"
            "              reject and add events, save the result files again\n"
            "  --outdir DIR  With files: write their results into DIR (made when missing), not\n"
            "              beside each recording; with --review: the results lie in DIR\n"
            "  --help      Print this help and exit\n"
            "  --version   Print the version and the licence and exit\n"
            "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n");
        return 0;
    }
    // Must come before the loop below: QApplication takes the options it knows out of argc and
    // argv, so they are not mistaken for file names.
    QApplication app(argc, argv);
    mv::prepareApplication();
    std::vector<std::string> files;
    std::string review, outdir;
    bool reviewing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option needs a word after it; as the last word it counts as a file name. "--review
        // a.abf --outdir out" gives review "a.abf" and outdir "out" and leaves files empty. When
        // an option is repeated, the last value holds.
        if ((arg == "--review" || arg == "--outdir") && i + 1 < argc) {
            (arg == "--review" ? review : outdir) = argv[++i];
            reviewing = reviewing || arg == "--review";
        } else {
            files.push_back(arg);
        }
    }
    if (reviewing) {
        if (!files.empty()) {
            std::fprintf(stderr, "morvelan-gui: --review goes with one FILE.abf alone\n");
            return 2;
        }
        return mv::runReviewProgram(review, outdir);
    }
    // An output folder alone gives nothing to run, so it is refused rather than opening the
    // window.
    if (!outdir.empty() && files.empty()) {
        std::fprintf(stderr, "morvelan-gui: --outdir needs recordings to analyse or --review\n");
        return 2;
    }
    // An empty list opens the window as the settings say; an empty outdir means none was given.
    return mv::runDesktopProgram(files, {}, outdir);
}
